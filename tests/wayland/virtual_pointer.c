// SPDX-License-Identifier: GPL-3.0-or-later
// A hand for tests under a headless Wayland compositor: moves, presses and releases as a hand
// would, and types keys, through whichever input protocol the compositor offers its test clients:
// wlroots' virtual pointer (sway) or KWin's fake input (KWin takes its keys too). Headless
// compositors have no pointer or keyboard of their own.
//
//   kbx_virtual_pointer WIDTHxHEIGHT [COMMAND...]
//
// With no command, reads one line of commands at a time from its input and answers "ok" once
// the compositor has received them, or "error". One pointer for a whole test: sway 1.7 crashes
// at the first motion of a virtual pointer made after another was destroyed.
//     move X Y              the pointer to X,Y of the output layout (WIDTH x HEIGHT)
//     press B, release B    button B: 1 left, 2 middle, 3 right
//     click B               a press and a release
//     glide X Y STEPS MS    from where it is to X,Y in STEPS moves, MS milliseconds apart
//     pause MS              waits: a hand that rests within the gesture
//     key K, keydown K, keyup K
//                           key K (alt, ctrl, shift, super, F1-F12, Up, Down, Left, Right, Return,
//                           Escape, space): pressed and released, or only one of them (fake
//                           input only)
//
// Exits 0 once the compositor has received every event.
#define _POSIX_C_SOURCE 200809L
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "fake-input-client.h"
#include "virtual-pointer-client.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;
static struct org_kde_kwin_fake_input* fake_input;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  } else if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    // Version 4 has absolute motion and keys.
    fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
  }
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

static uint32_t now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint32_t)(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

static void sleep_ms(long ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

static int button_code(const char* text) {
  switch (atoi(text)) {
    case 1:
      return BTN_LEFT;
    case 2:
      return BTN_MIDDLE;
    case 3:
      return BTN_RIGHT;
    default:
      return -1;
  }
}

static int key_code(const char* name) {
  static const struct {
    const char* name;
    int code;
  } keys[] = {{"alt", KEY_LEFTALT},    {"ctrl", KEY_LEFTCTRL}, {"shift", KEY_LEFTSHIFT},
              {"super", KEY_LEFTMETA}, {"Up", KEY_UP},         {"Down", KEY_DOWN},
              {"Left", KEY_LEFT},      {"Right", KEY_RIGHT},   {"Return", KEY_ENTER},
              {"Escape", KEY_ESC},     {"space", KEY_SPACE}};
  for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
    if (strcmp(name, keys[i].name) == 0) return keys[i].code;
  }
  // F1..F10 are consecutive codes; F11 and F12 come later.
  int f = name[0] == 'F' ? atoi(name + 1) : 0;
  if (f >= 1 && f <= 10) return KEY_F1 + f - 1;
  if (f == 11) return KEY_F11;
  if (f == 12) return KEY_F12;
  return -1;
}

static int usage(void) {
  fprintf(stderr,
          "usage: kbx_virtual_pointer WIDTHxHEIGHT [move X Y | press B | release B | click B |"
          " glide X Y STEPS MS | pause MS | key K | keydown K | keyup K]...\n");
  return 2;
}

static struct wl_display* display;
static struct zwlr_virtual_pointer_v1* pointer;
static unsigned width, height;
static double x, y;

// The pointer to x, y (layout coordinates), through whichever protocol is bound.
static void move_to(double to_x, double to_y) {
  x = to_x;
  y = to_y;
  if (fake_input) {
    org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                    wl_fixed_from_double(y));
    return;
  }
  zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)(x + 0.5),
                                          (uint32_t)(y + 0.5), width, height);
  zwlr_virtual_pointer_v1_frame(pointer);
}

static void button(int code, int pressed) {
  if (fake_input) {
    org_kde_kwin_fake_input_button(
        fake_input, code,
        pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    return;
  }
  zwlr_virtual_pointer_v1_button(
      pointer, now_ms(), code,
      pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer);
}

// Returns 0, or 2 when the compositor takes no keys from this client.
static int key(int code, int pressed) {
  if (!fake_input) return 2;
  org_kde_kwin_fake_input_keyboard_key(fake_input, code, pressed ? 1 : 0);
  return 0;
}

// Runs `count` words of commands. Returns 0, or 2 for words it does not understand.
static int run(int count, char** words) {
  for (int i = 0; i < count; ++i) {
    const char* command = words[i];
    int left = count - i - 1;
    if (strcmp(command, "move") == 0 && left >= 2) {
      move_to(atof(words[i + 1]), atof(words[i + 2]));
      i += 2;
    } else if ((strcmp(command, "press") == 0 || strcmp(command, "release") == 0 ||
                strcmp(command, "click") == 0) &&
               left >= 1) {
      int code = button_code(words[++i]);
      if (code < 0) return 2;
      if (command[0] != 'r') button(code, 1);
      if (command[0] != 'p') button(code, 0);
    } else if (strcmp(command, "glide") == 0 && left >= 4) {
      double x2 = atof(words[i + 1]), y2 = atof(words[i + 2]);
      int steps = atoi(words[i + 3]);
      long interval = atol(words[i + 4]);
      i += 4;
      if (steps < 1 || interval < 0) return 2;
      double x1 = x, y1 = y;
      for (int step = 1; step <= steps; ++step) {
        move_to(x1 + (x2 - x1) * step / steps, y1 + (y2 - y1) * step / steps);
        wl_display_flush(display);
        if (interval > 0) sleep_ms(interval);
      }
    } else if ((strcmp(command, "key") == 0 || strcmp(command, "keydown") == 0 ||
                strcmp(command, "keyup") == 0) &&
               left >= 1) {
      int code = key_code(words[++i]);
      if (code < 0) return 2;
      if (strcmp(command, "keyup") != 0 && key(code, 1) != 0) return 2;
      if (strcmp(command, "keydown") != 0 && key(code, 0) != 0) return 2;
    } else if (strcmp(command, "pause") == 0 && left >= 1) {
      wl_display_flush(display);
      sleep_ms(atol(words[++i]));
    } else {
      return 2;
    }
    wl_display_flush(display);
  }
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 2 || sscanf(argv[1], "%ux%u", &width, &height) != 2 || !width || !height) {
    return usage();
  }
  display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "kbx_virtual_pointer: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, NULL);
  wl_display_roundtrip(display);
  if (fake_input) {
    org_kde_kwin_fake_input_authenticate(fake_input, "kbx_virtual_pointer", "end-to-end tests");
  } else if (manager) {
    pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  } else {
    fprintf(stderr, "kbx_virtual_pointer: the compositor offers no virtual pointer\n");
    return 1;
  }

  int status = 0;
  if (argc > 2) {
    status = run(argc - 2, argv + 2);
    if (status == 2) usage();
    // Every event has reached the compositor once it answers a round trip.
    if (wl_display_roundtrip(display) < 0) status = 1;
  } else {
    char line[4096];
    while (fgets(line, sizeof line, stdin)) {
      char* words[256];
      int count = 0;
      for (char* word = strtok(line, " \t\n"); word && count < 256; word = strtok(NULL, " \t\n")) {
        words[count++] = word;
      }
      int result = run(count, words);
      if (wl_display_roundtrip(display) < 0) {
        status = 1;
        break;
      }
      printf("%s\n", result == 0 ? "ok" : "error");
      fflush(stdout);
    }
  }
  wl_display_disconnect(display);
  return status;
}
