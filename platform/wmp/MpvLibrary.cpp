// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wmp/MpvLibrary.h"

#include <dlfcn.h>

#include <chrono>
#include <future>
#include <mutex>

#include "platform/host/logging.h"

namespace {

// Opens libmpv at run time and gathers its client functions into a table of pointers, which the
// program calls through Mpv(). PreloadMpv and LoadedMpv both go through StartLoading, where the
// first caller alone decides whether the load runs on its own thread or inside the first wait. The
// outcome, a table or a failure text, stays in one static behind a shared future, so a failed load
// is not tried again.
template <typename Function>
bool Find(void* handle, const char* name, Function* function, std::string* error) {
  *function = reinterpret_cast<Function>(dlsym(handle, name));
  if (!*function) *error = std::string("libmpv has no ") + name;
  return *function != nullptr;
}

}  // namespace

bool LoadMpvLibrary(const char* soname, MpvLibrary* library, std::string* error) {
  // RTLD_NOW resolves the library's functions here, so an unresolved one fails the load rather
  // than a later call.
  void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror may return null, which a std::string cannot be assigned from; the soname then stands
    // in.
    const char* reason = dlerror();
    *error = reason ? reason : soname;
    return false;
  }
  // Filled apart from the caller's table, which stays untouched unless every function is found.
  MpvLibrary found;
  // The chain stops at the first missing name, so the error tells that one: "libmpv has no
  // mpv_hook_add", with mpv_hook_continue never looked up.
  const bool complete =
      Find(handle, "mpv_create", &found.create, error) &&
      Find(handle, "mpv_initialize", &found.initialize, error) &&
      Find(handle, "mpv_terminate_destroy", &found.terminate_destroy, error) &&
      Find(handle, "mpv_set_option_string", &found.set_option_string, error) &&
      Find(handle, "mpv_set_property", &found.set_property, error) &&
      Find(handle, "mpv_set_property_string", &found.set_property_string, error) &&
      Find(handle, "mpv_get_property", &found.get_property, error) &&
      Find(handle, "mpv_get_property_string", &found.get_property_string, error) &&
      Find(handle, "mpv_free", &found.free, error) &&
      Find(handle, "mpv_command", &found.command, error) &&
      Find(handle, "mpv_command_string", &found.command_string, error) &&
      Find(handle, "mpv_command_async", &found.command_async, error) &&
      Find(handle, "mpv_observe_property", &found.observe_property, error) &&
      Find(handle, "mpv_unobserve_property", &found.unobserve_property, error) &&
      Find(handle, "mpv_set_wakeup_callback", &found.set_wakeup_callback, error) &&
      Find(handle, "mpv_wait_event", &found.wait_event, error) &&
      Find(handle, "mpv_error_string", &found.error_string, error) &&
      Find(handle, "mpv_request_log_messages", &found.request_log_messages, error) &&
      Find(handle, "mpv_hook_add", &found.hook_add, error) &&
      Find(handle, "mpv_hook_continue", &found.hook_continue, error);
  if (!complete) {
    dlclose(handle);
    return false;
  }
  *library = found;
  // The handle stays open on success, since the table's pointers lead into the library.
  return true;
}

namespace {

struct Loading {
  MpvLibrary library;
  std::string failure;
  bool loaded = false;
};

std::once_flag loadStarted;
std::shared_future<const Loading*> loading;

// Starts loading the program's libmpv once: on a thread of its own when `early`, else at the
// first wait for it.
void StartLoading(bool early) {
  // A later call changes nothing, whatever its `early`: after PreloadMpv, LoadedMpv waits for the
  // thread already started.
  std::call_once(loadStarted, [early] {
    // Never unloaded: its threads may run until the process ends.
    auto load = [early] {
      // Static, so the pointer the future hands out outlives the thread that filled it.
      static Loading result;
      const auto start = std::chrono::steady_clock::now();
      result.loaded = LoadMpvLibrary(KBX_LIBMPV_SONAME, &result.library, &result.failure);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      qCInfo(lcPlayer, "libmpv %s in %.1f ms, %s", result.loaded ? "loaded" : "failed to load",
             took.count(), early ? "ahead of the first file" : "for the first file");
      return static_cast<const Loading*>(&result);
    };
    // A deferred load runs in the thread that first calls get(); share() lets get() be called
    // again.
    loading = std::async(early ? std::launch::async : std::launch::deferred, load).share();
  });
}

}  // namespace

void PreloadMpv() {
  StartLoading(true);
}

bool MpvLoadFinished() {
  // A deferred load not yet run reports `deferred`, not `ready`, so asking neither starts it nor
  // counts it as finished.
  return loading.valid() && loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const MpvLibrary* LoadedMpv(std::string* error) {
  StartLoading(false);
  const Loading* result = loading.get();
  if (!result->loaded && error) *error = result->failure;
  return result->loaded ? &result->library : nullptr;
}

const MpvLibrary& Mpv() {
  // The first answer is kept for the run, so LoadedMpv must have succeeded before the first call
  // here.
  static const MpvLibrary* library = LoadedMpv();
  return *library;
}
