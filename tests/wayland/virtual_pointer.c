// SPDX-License-Identifier: GPL-3.0-or-later
// A pointer for tests under a wlroots compositor: moves, presses and releases as a hand would,
// through the compositor's virtual-pointer protocol (headless sway has no pointer of its own).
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
//
// Exits 0 once the compositor has received every event.
#define _POSIX_C_SOURCE 200809L
#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-client.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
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

static int usage(void) {
  fprintf(stderr,
          "usage: kbx_virtual_pointer WIDTHxHEIGHT [move X Y | press B | release B | click B |"
          " glide X Y STEPS MS | pause MS]...\n");
  return 2;
}

static struct wl_display* display;
static struct zwlr_virtual_pointer_v1* pointer;
static unsigned width, height;
static double x, y;

// Runs `count` words of commands. Returns 0, or 2 for words it does not understand.
static int run(int count, char** words) {
  for (int i = 0; i < count; ++i) {
    const char* command = words[i];
    int left = count - i - 1;
    if (strcmp(command, "move") == 0 && left >= 2) {
      x = atof(words[i + 1]);
      y = atof(words[i + 2]);
      i += 2;
      zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)x, (uint32_t)y, width,
                                              height);
      zwlr_virtual_pointer_v1_frame(pointer);
    } else if ((strcmp(command, "press") == 0 || strcmp(command, "release") == 0 ||
                strcmp(command, "click") == 0) &&
               left >= 1) {
      int code = button_code(words[++i]);
      if (code < 0) return 2;
      if (command[0] != 'r') {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer);
      }
      if (command[0] != 'p') {
        zwlr_virtual_pointer_v1_button(pointer, now_ms(), code, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer);
      }
    } else if (strcmp(command, "glide") == 0 && left >= 4) {
      double x2 = atof(words[i + 1]), y2 = atof(words[i + 2]);
      int steps = atoi(words[i + 3]);
      long interval = atol(words[i + 4]);
      i += 4;
      if (steps < 1 || interval < 0) return 2;
      double x1 = x, y1 = y;
      for (int step = 1; step <= steps; ++step) {
        x = x1 + (x2 - x1) * step / steps;
        y = y1 + (y2 - y1) * step / steps;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), (uint32_t)(x + 0.5),
                                                (uint32_t)(y + 0.5), width, height);
        zwlr_virtual_pointer_v1_frame(pointer);
        wl_display_flush(display);
        if (interval > 0) sleep_ms(interval);
      }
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
  if (!manager) {
    fprintf(stderr, "kbx_virtual_pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);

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
