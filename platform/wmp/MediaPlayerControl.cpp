// SPDX-License-Identifier: GPL-3.0-or-later
// The media player control: a COM object over MpvPlayer, registered under the control's class id.
#include <QRegularExpression>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/widestring.h"
#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "platform/wmp/Mpris.h"
#include "platform/wmp/MpvPlayer.h"
#include "platform/wmp/WMPLib.h"

namespace {

// Presents an MpvPlayer to COM callers as a media player control. Direct calls and late-bound ones
// through Invoke() end in the same methods, which pass commands to the player or read its state.
// The control, its Controls and its Settings share ownership of one player, so a change made
// through one shows in the others. Clicks travel the other way, from the player's callback through
// EventConnection to each connected sink. Once the player is closed, the commands to load, play,
// seek or set the sound fail with E_UNEXPECTED.
constexpr char16_t kSource[] = u"WindowsMediaPlayer";

// Fails a call the COM way: the error info for the thread, and the code.
HRESULT Failure(HRESULT code, std::u16string_view description) {
  SetErrorInfoText(kSource, description);
  return code;
}

// For the members that report error info. The connection point methods and Invoke() return a bare
// E_POINTER instead.
HRESULT NullArgument() {
  return Failure(E_POINTER, u"A result pointer is null.");
}
HRESULT NotImplemented() {
  return Failure(E_NOTIMPL, u"This player does not offer this member.");
}
HRESULT Closed() {
  return Failure(E_UNEXPECTED, u"The player has been closed.");
}

// The control's play state for the player's: an ended item is stopped at its start, and a file
// that could not be played leaves the control ready for another.
WMPPlayState ReportedPlayState(PlayState state) {
  switch (state) {
    case PlayState::kIdle:
      return wmppsUndefined;
    case PlayState::kOpening:
      return wmppsTransitioning;
    case PlayState::kPlaying:
      return wmppsPlaying;
    case PlayState::kPaused:
      return wmppsPaused;
    case PlayState::kStopped:
    case PlayState::kEnded:
      return wmppsStopped;
    case PlayState::kFailed:
      return wmppsReady;
  }
  // Reached by a value that no case names.
  return wmppsUndefined;
}

// The connection point through which the control fires its events to connected sinks.
class EventConnection final : public ComObject<IConnectionPoint> {
 public:
  HRESULT GetConnectionInterface(IID* interfaceId) override {
    // The comma expression stores the value first and then yields S_OK as the result; the simple
    // getters below use the same form.
    return interfaceId ? (*interfaceId = WMPOCXEvents::iid, S_OK) : E_POINTER;
  }
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override {
    if (!sink || !cookie) return E_POINTER;
    // The sink arrives as a plain IUnknown, so it is asked for the event interface here, and one
    // that does not offer it is refused.
    ComPtr<WMPOCXEvents> events = ComPtr<IUnknown>(sink).As<WMPOCXEvents>();
    if (!events) return CONNECT_E_CANNOTCONNECT;
    // Cookies count up from 1 and the counter does not go back when a sink leaves, so a stale
    // cookie does not remove a later sink. A sink advised twice has two entries and is called
    // twice.
    sinks_.push_back({++lastCookie_, events});
    *cookie = lastCookie_;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
      if (it->cookie == cookie) {
        // Erasing invalidates the iterator, so the loop must not go on after it.
        sinks_.erase(it);
        return S_OK;
      }
    }
    return CONNECT_E_NOCONNECTION;
  }

  // Fires Click(nButton, nShiftState, fX, fY) to every sink.
  void FireClick(short button, short shift, int x, int y) {
    VARIANT args[4];  // last argument first
    // A click of button 1 at x 40, y 25 gives args[0] = 25, args[1] = 40, args[2] = the shift
    // state and args[3] = 1.
    args[0].vt = VT_I4, args[0].lVal = y;
    args[1].vt = VT_I4, args[1].lVal = x;
    args[2].vt = VT_I2, args[2].iVal = shift;
    args[3].vt = VT_I2, args[3].iVal = button;
    DISPPARAMS params{args, nullptr, 4, 0};
    auto sinks = sinks_;  // a sink may disconnect while it is called
    // The copy holds references of its own, so a sink that disconnects during the loop stays alive
    // and still gets this click.
    for (auto& sink : sinks) {
      // The result is dropped, so a sink that fails does not keep the click from those after it.
      sink.events->Invoke(DISPID_WMPOCXEVENT_CLICK, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr,
                          nullptr, nullptr);
    }
  }

 private:
  struct Sink {
    DWORD cookie;
    ComPtr<WMPOCXEvents> events;
  };
  std::vector<Sink> sinks_;
  DWORD lastCookie_ = 0;
};

// The control's secondary objects: one dispatch interface each, reached through the vtable.
class Media final : public SingleInterfaceObject<IWMPMedia> {
 public:
  // A snapshot: the URL and duration are those of the moment the object was made, and a later load
  // does not change them.
  Media(std::u16string url, double duration) : url_(std::move(url)), duration_(duration) {}
  HRESULT get_isIdentical(IWMPMedia* other, VARIANT_BOOL* result) override {
    if (!result) return NullArgument();
    *result = other == this ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  // The caller owns the returned string and frees it: Detach() gives it up without releasing it.
  HRESULT get_sourceURL(BSTR* url) override {
    if (!url) return NullArgument();
    *url = WideString(url_).Detach();
    return S_OK;
  }
  HRESULT get_name(BSTR* name) override { return get_sourceURL(name); }
  HRESULT put_name(BSTR) override { return NotImplemented(); }
  HRESULT get_imageSourceWidth(LONG* width) override {
    return width ? (*width = 0, S_OK) : NullArgument();
  }
  HRESULT get_imageSourceHeight(LONG* height) override {
    return height ? (*height = 0, S_OK) : NullArgument();
  }
  // The count of 0 agrees with the two marker getters below, which refuse every index.
  HRESULT get_markerCount(LONG* count) override {
    return count ? (*count = 0, S_OK) : NullArgument();
  }
  HRESULT getMarkerTime(LONG, double*) override {
    return Failure(E_INVALIDARG, u"The media has no markers.");
  }
  HRESULT getMarkerName(LONG, BSTR*) override {
    return Failure(E_INVALIDARG, u"The media has no markers.");
  }
  HRESULT get_duration(double* seconds) override {
    return seconds ? (*seconds = duration_, S_OK) : NullArgument();
  }

 private:
  std::u16string url_;
  double duration_;
};

// Holds a share of the player, so a caller may keep this object longer than the control itself.
// The calls that reach the player test IsOpen() first.
class Controls final : public SingleInterfaceObject<IWMPControls> {
 public:
  explicit Controls(std::shared_ptr<MpvPlayer> player) : player_(std::move(player)) {}
  HRESULT get_isAvailable(BSTR, VARIANT_BOOL* available) override {
    return available ? (*available = VARIANT_TRUE, S_OK) : NullArgument();
  }
  HRESULT play() override {
    // Play and pause are the two values of one pause state; nothing is loaded here.
    return Act([this] { player_->SetPaused(false); });
  }
  HRESULT stop() override {
    return Act([this] { player_->Stop(); });
  }
  HRESULT pause() override {
    return Act([this] { player_->SetPaused(true); });
  }
  HRESULT fastForward() override { return NotImplemented(); }
  HRESULT fastReverse() override { return NotImplemented(); }
  HRESULT get_currentPosition(double* seconds) override {
    // The pointer is tested before the player, so a null one gives E_POINTER even when the player
    // is closed.
    if (!seconds) return NullArgument();
    if (!player_->IsOpen()) return Closed();
    *seconds = player_->Position();
    return S_OK;
  }
  HRESULT put_currentPosition(double seconds) override {
    return Act([&] { player_->SetPosition(seconds); });  // clamped to the media by the player
  }

 private:
  // Runs the action on an open player only, and before returning, so a lambda may capture the
  // caller's locals by reference. S_OK means the command was handed over, not that it took effect.
  template <typename F>
  HRESULT Act(F action) {
    if (!player_->IsOpen()) return Closed();
    action();
    return S_OK;
  }
  std::shared_ptr<MpvPlayer> player_;
};

// Mute and volume are what reaches the player. The other getters answer with fixed values or
// E_NOTIMPL, and the other setters refuse with E_NOTIMPL rather than accept a value that would be
// ignored.
class Settings final : public SingleInterfaceObject<IWMPSettings> {
 public:
  explicit Settings(std::shared_ptr<MpvPlayer> player) : player_(std::move(player)) {}
  HRESULT get_isAvailable(BSTR, VARIANT_BOOL* v) override { return Flag(v, true); }
  HRESULT get_autoStart(VARIANT_BOOL* v) override { return Flag(v, true); }
  HRESULT put_autoStart(VARIANT_BOOL) override { return NotImplemented(); }
  HRESULT get_baseURL(BSTR*) override { return NotImplemented(); }
  HRESULT put_baseURL(BSTR) override { return NotImplemented(); }
  HRESULT get_defaultFrame(BSTR*) override { return NotImplemented(); }
  HRESULT put_defaultFrame(BSTR) override { return NotImplemented(); }
  HRESULT get_invokeURLs(VARIANT_BOOL* v) override { return Flag(v, false); }
  HRESULT put_invokeURLs(VARIANT_BOOL) override { return NotImplemented(); }
  HRESULT get_mute(VARIANT_BOOL* v) override {
    if (!player_->IsOpen()) return Closed();
    return Flag(v, player_->Muted());
  }
  HRESULT put_mute(VARIANT_BOOL v) override {
    if (!player_->IsOpen()) return Closed();
    // Anything but zero counts as true, so a caller that passes 1 instead of VARIANT_TRUE, which
    // is -1, still mutes.
    player_->SetMuted(v != VARIANT_FALSE);
    return S_OK;
  }
  HRESULT get_playCount(LONG* v) override { return v ? (*v = 1, S_OK) : NullArgument(); }
  HRESULT put_playCount(LONG) override { return NotImplemented(); }
  HRESULT get_rate(double* v) override { return v ? (*v = 1.0, S_OK) : NullArgument(); }
  HRESULT put_rate(double) override { return NotImplemented(); }
  HRESULT get_balance(LONG* v) override { return v ? (*v = 0, S_OK) : NullArgument(); }
  HRESULT put_balance(LONG) override { return NotImplemented(); }
  HRESULT get_volume(LONG* volume) override {
    if (!volume) return NullArgument();
    if (!player_->IsOpen()) return Closed();
    *volume = player_->Volume();
    return S_OK;
  }
  HRESULT put_volume(LONG volume) override {
    if (!player_->IsOpen()) return Closed();
    player_->SetVolume(volume);  // clamped to 0-100
    return S_OK;
  }

 private:
  // VARIANT_TRUE is -1 and a C++ true converts to 1, so the value is chosen rather than cast.
  static HRESULT Flag(VARIANT_BOOL* v, bool value) {
    return v ? (*v = value ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : NullArgument();
  }
  std::shared_ptr<MpvPlayer> player_;
};

// Keeps the player, the one event connection and the URL text. The player is closed by Shutdown()
// or by the destructor, and by both when a host does shut the control down first.
class MediaPlayerControl final
    : public DispatchObject<IWMPPlayer4, IWMPCore, IConnectionPointContainer, IHostedControl> {
 public:
  // Attach() takes over the reference the new connection starts with, where a plain copy would add
  // a second one.
  MediaPlayerControl()
      : player_(std::make_shared<MpvPlayer>()),
        events_(ComPtr<EventConnection>::Attach(new EventConnection)) {
    player_->onClick = [this](short button, short shift, int x, int y) {
      events_->FireClick(button, shift, x, y);
    };
    // The desktop bus sees the control that exists; it lets go when the player closes.
    MprisAttach(player_.get());
  }

  // IDispatch: URL (1) get/put and stretchToFit (24) get/put.
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT*) override;

  // IWMPCore
  HRESULT close() override { return put_URL(nullptr); }
  // Gives back the text as put_URL() received it, not the Linux path it was mapped to.
  HRESULT get_URL(BSTR* url) override {
    if (!url) return NullArgument();
    *url = WideString(url_).Detach();
    return S_OK;
  }
  HRESULT put_URL(BSTR url) override;
  HRESULT get_openState(WMPOpenState* state) override {
    // IsLoaded() is asked first: HasMedia() alone means an item that is still opening.
    if (!state) return NullArgument();
    *state = player_->IsLoaded()   ? wmposMediaOpen
             : player_->HasMedia() ? wmposMediaOpening
                                   : wmposUndefined;
    return S_OK;
  }
  HRESULT get_playState(WMPPlayState* state) override {
    return state ? (*state = ReportedPlayState(player_->State()), S_OK) : NullArgument();
  }
  // Each call makes a new object whose first reference goes to the caller. Nothing is lost with
  // it, as the state lives in the shared player.
  HRESULT get_controls(IWMPControls** controls) override {
    if (!controls) return NullArgument();
    *controls = new Controls(player_);
    return S_OK;
  }
  HRESULT get_settings(IWMPSettings** settings) override {
    if (!settings) return NullArgument();
    *settings = new Settings(player_);
    return S_OK;
  }
  // Without media the call succeeds with a null pointer, so a caller has to test the pointer and
  // not just the code.
  HRESULT get_currentMedia(IWMPMedia** media) override {
    if (!media) return NullArgument();
    *media = player_->HasMedia() ? new Media(url_, player_->Duration()) : nullptr;
    return S_OK;
  }

  // IWMPPlayer4
  HRESULT get_enabled(VARIANT_BOOL* v) override { return Flag(v, true); }
  HRESULT put_enabled(VARIANT_BOOL) override { return NotImplemented(); }
  HRESULT get_fullScreen(VARIANT_BOOL* v) override { return Flag(v, false); }
  HRESULT put_fullScreen(VARIANT_BOOL) override { return NotImplemented(); }
  HRESULT get_enableContextMenu(VARIANT_BOOL* v) override { return Flag(v, false); }
  HRESULT put_enableContextMenu(VARIANT_BOOL) override { return NotImplemented(); }
  HRESULT put_uiMode(BSTR) override { return NotImplemented(); }
  HRESULT get_uiMode(BSTR* mode) override {
    if (!mode) return NullArgument();
    *mode = WideString(u"full").Detach();
    return S_OK;
  }
  HRESULT get_stretchToFit(VARIANT_BOOL* v) override { return Flag(v, player_->StretchToFit()); }
  HRESULT put_stretchToFit(VARIANT_BOOL v) override {
    player_->SetStretchToFit(v != VARIANT_FALSE);
    return S_OK;
  }

  // IConnectionPointContainer
  HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) override {
    if (!point) return E_POINTER;
    *point = nullptr;
    // Clicks are the events of a single interface, so there is one point to find. The temporary
    // ComPtr below adds the caller's reference, and events_ keeps its own.
    if (!(riid == WMPOCXEvents::iid)) return CONNECT_E_NOCONNECTION;
    *point = ComPtr<IConnectionPoint>(events_.Get()).Detach();
    return S_OK;
  }

  // IHostedControl
  HRESULT AttachWindow(QWidget* container) override {
    if (!container) return Failure(E_POINTER, u"The container window is null.");
    if (shutDown_) return Closed();
    player_->AttachTo(container);
    return S_OK;
  }
  HRESULT Shutdown() override {
    // Set before Close(), so that an AttachWindow() arriving while the player closes is already
    // refused.
    shutDown_ = true;
    player_->Close();
    return S_OK;
  }

 private:
  // Private, so the object ends through Release(). Dropping player_ would not be enough here: a
  // Controls or Settings still held elsewhere keeps the player alive, so it is closed explicitly.
  ~MediaPlayerControl() override { player_->Close(); }

  static HRESULT Flag(VARIANT_BOOL* v, bool value) {
    return v ? (*v = value ? VARIANT_TRUE : VARIANT_FALSE, S_OK) : NullArgument();
  }

  std::shared_ptr<MpvPlayer> player_;
  ComPtr<EventConnection> events_;
  // Holds the last text set, even one that could not be mapped to a file.
  std::u16string url_;
  bool shutDown_ = false;  // a player that failed to start still attaches, to show why
};

// A closed player leaves url_ as it was. A null or empty URL unloads the item, which is what
// close() relies on.
HRESULT MediaPlayerControl::put_URL(BSTR url) {
  if (!player_->IsOpen()) return Closed();
  // A BSTR carries its own length, so the text is not cut at an embedded null character.
  url_ = url ? std::u16string(url, SysStringLen(url)) : std::u16string();
  if (url_.empty()) {
    player_->Unload();
    return S_OK;
  }
  QString text = QString::fromUtf16(url_.data(), static_cast<qsizetype>(url_.size()));
  static const QRegularExpression scheme("^[A-Za-z][A-Za-z0-9+.-]*://");
  if (scheme.match(text).hasMatch()) {
    player_->Load(text, true);
    return S_OK;
  }
  // A Windows path: opened through the Linux file it names. One the mapping cannot place is
  // reported in the control, as a file that cannot be played is.
  auto path = WindowsToLinuxPath(WideToAnsi(url_));
  if (!path) {
    // The last error is read at once, since another call in between could replace the mapping's
    // reason.
    player_->ShowProblem(QString::fromStdString(SysErrorMessage(GetLastError())));
    return S_OK;
  }
  // The flag tells the player whether the text is a URL: true for the branch above, false for a
  // local path.
  player_->Load(QString::fromStdString(*path), false);
  return S_OK;
}

HRESULT MediaPlayerControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excepInfo, UINT*) {
  // A member's failure reaches the caller with its own code and error info.
  auto checked = [&](HRESULT hr) { return SUCCEEDED(hr) ? hr : DispatchException(hr, excepInfo); };
  const bool put = flags & DISPATCH_PROPERTYPUT;
  const bool get = flags & DISPATCH_PROPERTYGET;
  // With other ids turned away here, an id that is not the URL below must be stretchToFit.
  if (id != DISPID_WMPCORE_URL && id != DISPID_WMPOCX_STRETCHTOFIT) return DISP_E_MEMBERNOTFOUND;
  if (put) {
    if (!params || params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    const VARIANT& value = params->rgvarg[0];
    if (id == DISPID_WMPCORE_URL) {
      // Types must match exactly, with no conversion: a VT_I4 of 1 for stretchToFit is a type
      // mismatch too.
      if (value.vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
      return checked(put_URL(value.bstrVal));
    }
    if (value.vt != VT_BOOL) return DISP_E_TYPEMISMATCH;
    return checked(put_stretchToFit(value.boolVal));
  }
  if (get) {
    if (!result) return E_POINTER;
    // VariantInit() overwrites without freeing, so the caller must not pass a result that still
    // owns something.
    VariantInit(result);
    if (id == DISPID_WMPCORE_URL) {
      // The getter writes straight into the variant, so the string becomes the caller's, to be
      // freed with the variant.
      result->vt = VT_BSTR;
      return checked(get_URL(&result->bstrVal));
    }
    result->vt = VT_BOOL;
    return checked(get_stretchToFit(&result->boolVal));
  }
  // Reached when neither property flag is set, as in a plain method call.
  return DISP_E_MEMBERNOTFOUND;
}

HRESULT CreateMediaPlayerControl(REFIID riid, void** object) {
  // The object starts with one reference. A successful QueryInterface() makes it two and Release()
  // leaves the caller's one; after a failed one Release() drops the last and the control is
  // destroyed.
  auto* control = new MediaPlayerControl;
  HRESULT hr = control->QueryInterface(riid, object);
  control->Release();
  return hr;
}

}  // namespace

// The creator has internal linkage, so this registration is how code outside gets to it.
void RegisterMediaPlayerControl() {
  CoRegisterClassCreator(CLSID_WindowsMediaPlayer, &CreateMediaPlayerControl);
}
