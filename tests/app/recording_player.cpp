// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording_player.h"

#include <cstdio>

#include "platform/com/object.h"
#include "platform/com/widestring.h"
#include "platform/wmp/WMPLib.h"

// Players look the script up at the time of a call, so a test can change the answers of a living
// player. The position and the volume are the exception: they are copied when a player is made.
RecordingPlayerScript RecordingPlayers::script;
std::vector<std::string> RecordingPlayers::log;
int RecordingPlayers::alive = 0;

namespace {

// Logs a call and answers with the scripted failure, if there is one.
HRESULT Call(const std::string& name) {
  // Logged before the failure is looked up, so a call that fails still stands in the log, as its
  // last entry when the program stops there.
  RecordingPlayers::log.push_back(name);
  // Cuts off the value: "put volume = 37" is looked up as "put volume". A name without " =" is
  // used whole, since substr then runs to the end.
  auto it = RecordingPlayers::script.failures.find(name.substr(0, name.find(" =")));
  if (it == RecordingPlayers::script.failures.end()) return S_OK;
  std::string description = it->first + " failed";
  // The text travels beside the code as COM error info, from which the program's error box takes
  // its message. Copying char by char to UTF-16 is right only for ASCII, so keep the keys in
  // failures ASCII.
  SetErrorInfoText(u"RecordingPlayer", std::u16string(description.begin(), description.end()));
  return it->second;
}

// The shortest form, with up to six significant digits: 70 is logged as "70" and 0.5 as "0.5",
// where std::to_string would give "70.000000".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// What one player remembers. The defaults are read from the script when the player is made, so a
// position put into one player is not known to the next unless the program carries it over.
struct State {
  std::u16string url;
  double position = RecordingPlayers::script.position;
  LONG volume = RecordingPlayers::script.volume;
  bool stretch = false;
};

// What a getter hands out: the object, or nothing when the script says so.
template <typename Interface>
Interface* Result(const std::string& call, Interface* object) {
  // The caller passes a new object with its one reference. When the script wants an empty result
  // that reference is given back here, or the object would leak.
  if (!RecordingPlayers::script.nullResults.count(call)) return object;
  object->Release();
  return nullptr;
}

// Only its presence counts: a non-null media item tells the program that something is loaded, and
// every member answers E_NOTIMPL.
class Media final : public SingleInterfaceObject<IWMPMedia> {
 public:
  HRESULT get_isIdentical(IWMPMedia*, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_sourceURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_name(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_name(BSTR) override { return E_NOTIMPL; }
  HRESULT get_imageSourceWidth(LONG*) override { return E_NOTIMPL; }
  HRESULT get_imageSourceHeight(LONG*) override { return E_NOTIMPL; }
  HRESULT get_markerCount(LONG*) override { return E_NOTIMPL; }
  HRESULT getMarkerTime(LONG, double*) override { return E_NOTIMPL; }
  HRESULT getMarkerName(LONG, BSTR*) override { return E_NOTIMPL; }
  HRESULT get_duration(double*) override { return E_NOTIMPL; }
};

class Controls final : public SingleInterfaceObject<IWMPControls> {
 public:
  // The state is borrowed from the player and no reference to the player is taken, so this object
  // must not be used after the player is destroyed.
  explicit Controls(State* state) : state_(state) {}
  HRESULT get_isAvailable(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT play() override { return E_NOTIMPL; }
  HRESULT stop() override { return E_NOTIMPL; }
  HRESULT pause() override { return E_NOTIMPL; }
  HRESULT fastForward() override { return E_NOTIMPL; }
  HRESULT fastReverse() override { return E_NOTIMPL; }
  HRESULT get_currentPosition(double* seconds) override {
    HRESULT hr = Call("get currentPosition");
    // The caller's variable is written only on success; after a failure it keeps what it held.
    if (SUCCEEDED(hr)) *seconds = state_->position;
    return hr;
  }
  HRESULT put_currentPosition(double seconds) override {
    HRESULT hr = Call("put currentPosition = " + Number(seconds));
    // Keeping the value is what lets seeks add up: the next read returns it. There is no range
    // check, so -20 is stored as it comes.
    if (SUCCEEDED(hr)) state_->position = seconds;
    return hr;
  }

 private:
  State* state_;
};

class Settings final : public SingleInterfaceObject<IWMPSettings> {
 public:
  // Borrowed from the player on the same terms as in Controls.
  explicit Settings(State* state) : state_(state) {}
  HRESULT get_isAvailable(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT get_autoStart(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_autoStart(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_baseURL(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_baseURL(BSTR) override { return E_NOTIMPL; }
  HRESULT get_defaultFrame(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_defaultFrame(BSTR) override { return E_NOTIMPL; }
  HRESULT get_invokeURLs(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_invokeURLs(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_mute(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_mute(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_playCount(LONG*) override { return E_NOTIMPL; }
  HRESULT put_playCount(LONG) override { return E_NOTIMPL; }
  HRESULT get_rate(double*) override { return E_NOTIMPL; }
  HRESULT put_rate(double) override { return E_NOTIMPL; }
  HRESULT get_balance(LONG*) override { return E_NOTIMPL; }
  HRESULT put_balance(LONG) override { return E_NOTIMPL; }
  HRESULT get_volume(LONG* volume) override {
    HRESULT hr = Call("get volume");
    if (SUCCEEDED(hr)) *volume = state_->volume;
    return hr;
  }
  HRESULT put_volume(LONG volume) override {
    HRESULT hr = Call("put volume = " + std::to_string(volume));
    // A scripted failure leaves the old volume in place.
    if (SUCCEEDED(hr)) state_->volume = volume;
    return hr;
  }

 private:
  State* state_;
};

class RecordingPlayer final : public DispatchObject<IWMPPlayer4, IWMPCore> {
 public:
  // Counts objects that exist, not forms or registrations; the destructor takes it back when the
  // last reference is released.
  RecordingPlayer() { ++RecordingPlayers::alive; }
  ~RecordingPlayer() override {
    --RecordingPlayers::alive;
    RecordingPlayers::log.push_back("destroy");
  }
  HRESULT QueryInterface(REFIID riid, void** object) override {
    // Stands for a control without this interface. COM requires the out pointer to be null when
    // the query fails.
    if (riid == IWMPPlayer4::iid && !RecordingPlayers::script.offersPlayer4) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return DispatchObject::QueryInterface(riid, object);
  }
  HRESULT Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* excepInfo, UINT*) override {
    // A failed member comes back as the control's exception, as the real control does.
    auto checked = [&](HRESULT hr) { return FAILED(hr) ? DispatchException(hr, excepInfo) : hr; };
    // The address and the stretch setting arrive here through IDispatch, while the controls, the
    // settings and the media item are asked for through the interface methods below.
    if (id == DISPID_WMPCORE_URL && (flags & DISPATCH_PROPERTYGET)) {
      HRESULT hr = Call("get URL");
      if (FAILED(hr)) return checked(hr);
      result->vt = VT_BSTR;
      // Detach hands the string over to the result variant, so the caller frees it.
      result->bstrVal = WideString(state_.url).Detach();
      return S_OK;
    }
    if (id == DISPID_WMPCORE_URL && (flags & DISPATCH_PROPERTYPUT)) {
      // A property put brings its value as the only argument. A null BSTR is stored as an empty
      // address but logged as (null), so a test can tell it from a string.
      BSTR url = params->rgvarg[0].bstrVal;
      state_.url = url ? std::u16string(url, SysStringLen(url)) : std::u16string();
      return checked(Call(std::string("put URL = ") +
                          (url ? WideString(state_.url).ToAnsi() : std::string("(null)"))));
    }
    if (id == DISPID_WMPOCX_STRETCHTOFIT && (flags & DISPATCH_PROPERTYPUT)) {
      // The variant's type is logged with its value, so a test notices when the program passes
      // something other than a boolean.
      const VARIANT& v = params->rgvarg[0];
      return checked(
          Call("put stretchToFit = " + std::to_string(v.vt) + ":" + std::to_string(v.boolVal)));
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  HRESULT close() override { return E_NOTIMPL; }
  HRESULT get_URL(BSTR*) override { return E_NOTIMPL; }
  HRESULT put_URL(BSTR) override { return E_NOTIMPL; }
  HRESULT get_openState(WMPOpenState*) override { return E_NOTIMPL; }
  HRESULT get_playState(WMPPlayState*) override { return E_NOTIMPL; }
  HRESULT get_controls(IWMPControls** controls) override {
    HRESULT hr = Call("get controls");
    *controls =
        SUCCEEDED(hr) ? Result<IWMPControls>("get controls", new Controls(&state_)) : nullptr;
    return hr;
  }
  HRESULT get_settings(IWMPSettings** settings) override {
    HRESULT hr = Call("get settings");
    *settings =
        SUCCEEDED(hr) ? Result<IWMPSettings>("get settings", new Settings(&state_)) : nullptr;
    return hr;
  }
  HRESULT get_currentMedia(IWMPMedia** media) override {
    HRESULT hr = Call("get currentMedia");
    // Decided anew at each call from the present address. Without a current item the answer is
    // S_OK with null, which is a normal result and not a failure.
    bool current = RecordingPlayers::script.mediaWhenAddressed && !state_.url.empty();
    *media = SUCCEEDED(hr) && current ? new Media : nullptr;
    return hr;
  }
  HRESULT get_enabled(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_enabled(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_fullScreen(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_fullScreen(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT get_enableContextMenu(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_enableContextMenu(VARIANT_BOOL) override { return E_NOTIMPL; }
  HRESULT put_uiMode(BSTR) override { return E_NOTIMPL; }
  HRESULT get_uiMode(BSTR*) override { return E_NOTIMPL; }
  HRESULT get_stretchToFit(VARIANT_BOOL*) override { return E_NOTIMPL; }
  HRESULT put_stretchToFit(VARIANT_BOOL) override { return E_NOTIMPL; }

 private:
  // Held by value, and its address is given to every Controls and Settings made here, so what one
  // of them puts the next one reads.
  State state_;
};

HRESULT CreateRecordingPlayer(REFIID riid, void** object) {
  // No object is made, so the count of living players stays as it was.
  if (FAILED(RecordingPlayers::script.createResult)) {
    RecordingPlayers::log.push_back("create failed");
    *object = nullptr;
    return RecordingPlayers::script.createResult;
  }
  RecordingPlayers::log.push_back("create");
  auto* player = new RecordingPlayer;
  HRESULT hr = player->QueryInterface(riid, object);
  // Drops the reference from new; the caller's own came from QueryInterface. If that query failed,
  // this is the last reference and the player is destroyed at once.
  player->Release();
  return hr;
}

}  // namespace

void RecordingPlayers::Install() {
  // The count of living players is not reset: a player left over from before must still show up in
  // it. Tests that loop over cases call this again for each case.
  script = RecordingPlayerScript{};
  log.clear();
  CoRegisterClassCreator(CLSID_WindowsMediaPlayer, &CreateRecordingPlayer);
}

void RecordingPlayers::Uninstall() {
  // Only the registration changes. The log and the script keep their contents until the next
  // Install.
  RegisterMediaPlayerControl();
}
