// The media player control's interfaces, as far as the program and the host component use them.
//
// Lifetime: the control is a COM object created by CoCreateInstance under CLSID_WindowsMediaPlayer;
// every interface it hands out holds a reference to it. Threading: GUI thread only; libmpv's own
// threads never call into these interfaces. Errors: every method returns an HRESULT and, when it
// fails, sets the thread's error info with a description.
//
// Members are declared in the order of the control's published interfaces, so that the slot
// numbers (counted from 0, the three IUnknown and four IDispatch slots included) match:
// IWMPCore::controls is slot 12, IWMPControls::currentPosition get/put are 13/14,
// IWMPSettings::volume get/put are 24/25.
#pragma once
#include "platform/com/com.h"
#include "platform/com/comptr.h"

class QWidget;

inline constexpr CLSID CLSID_WindowsMediaPlayer =
    GuidLiteral("{6BF52A52-394A-11D3-B153-00C04F79FAA6}");
inline constexpr IID DIID_WMPOCXEvents = GuidLiteral("{6BF52A51-394A-11D3-B153-00C04F79FAA6}");
inline constexpr IID IID_IWMPCore = GuidLiteral("{D84CCA99-CCE2-11D2-9ECC-0000F8085981}");
inline constexpr IID IID_IWMPControls = GuidLiteral("{74C09E02-F828-11D2-A74B-00A0C905F36E}");
inline constexpr IID IID_IWMPSettings = GuidLiteral("{9104D1AB-80C9-4FED-ABF0-2E6417A6DF14}");
inline constexpr IID IID_IWMPMedia = GuidLiteral("{94D55E95-3FAC-11D3-B155-00C04F79FAA6}");
inline constexpr IID IID_IWMPPlayer4 = GuidLiteral("{6C497D62-8919-413C-82DB-E935FB3EC584}");
// The layer's own interface for hosting a control's window.
inline constexpr IID IID_IHostedControl = GuidLiteral("{3E0F6A1C-2B7D-4C58-9E41-7A5D2C8B0F13}");

constexpr DISPID DISPID_WMPCORE_URL = 1;
constexpr DISPID DISPID_WMPOCX_STRETCHTOFIT = 24;
constexpr DISPID DISPID_WMPOCXEVENT_CLICK = 6022;

struct IWMPMedia : IDispatch {
  virtual HRESULT get_isIdentical(IWMPMedia* other, VARIANT_BOOL* result) = 0;
  virtual HRESULT get_sourceURL(BSTR* url) = 0;
  virtual HRESULT get_name(BSTR* name) = 0;
  virtual HRESULT put_name(BSTR name) = 0;
  virtual HRESULT get_imageSourceWidth(LONG* width) = 0;
  virtual HRESULT get_imageSourceHeight(LONG* height) = 0;
  virtual HRESULT get_markerCount(LONG* count) = 0;
  virtual HRESULT getMarkerTime(LONG index, double* time) = 0;
  virtual HRESULT getMarkerName(LONG index, BSTR* name) = 0;
  virtual HRESULT get_duration(double* seconds) = 0;

 protected:
  ~IWMPMedia() = default;
};

struct IWMPControls : IDispatch {
  virtual HRESULT get_isAvailable(BSTR item, VARIANT_BOOL* available) = 0;  // 7
  virtual HRESULT play() = 0;
  virtual HRESULT stop() = 0;
  virtual HRESULT pause() = 0;
  virtual HRESULT fastForward() = 0;
  virtual HRESULT fastReverse() = 0;
  virtual HRESULT get_currentPosition(double* seconds) = 0;  // 13
  virtual HRESULT put_currentPosition(double seconds) = 0;   // 14

 protected:
  ~IWMPControls() = default;
};

struct IWMPSettings : IDispatch {
  virtual HRESULT get_isAvailable(BSTR item, VARIANT_BOOL* available) = 0;  // 7
  virtual HRESULT get_autoStart(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_autoStart(VARIANT_BOOL value) = 0;
  virtual HRESULT get_baseURL(BSTR* value) = 0;
  virtual HRESULT put_baseURL(BSTR value) = 0;
  virtual HRESULT get_defaultFrame(BSTR* value) = 0;
  virtual HRESULT put_defaultFrame(BSTR value) = 0;
  virtual HRESULT get_invokeURLs(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_invokeURLs(VARIANT_BOOL value) = 0;
  virtual HRESULT get_mute(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_mute(VARIANT_BOOL value) = 0;
  virtual HRESULT get_playCount(LONG* value) = 0;
  virtual HRESULT put_playCount(LONG value) = 0;
  virtual HRESULT get_rate(double* value) = 0;
  virtual HRESULT put_rate(double value) = 0;
  virtual HRESULT get_balance(LONG* value) = 0;
  virtual HRESULT put_balance(LONG value) = 0;
  virtual HRESULT get_volume(LONG* volume) = 0;  // 24
  virtual HRESULT put_volume(LONG volume) = 0;   // 25

 protected:
  ~IWMPSettings() = default;
};

struct IWMPCore : IDispatch {
  virtual HRESULT close() = 0;                               // 7
  virtual HRESULT get_URL(BSTR* url) = 0;                    // 8
  virtual HRESULT put_URL(BSTR url) = 0;                     // 9
  virtual HRESULT get_openState(LONG* state) = 0;            // 10
  virtual HRESULT get_playState(LONG* state) = 0;            // 11
  virtual HRESULT get_controls(IWMPControls** controls) = 0; // 12
  virtual HRESULT get_settings(IWMPSettings** settings) = 0; // 13
  virtual HRESULT get_currentMedia(IWMPMedia** media) = 0;   // 14

 protected:
  ~IWMPCore() = default;
};

struct IWMPPlayer4 : IWMPCore {
  virtual HRESULT get_enabled(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_enabled(VARIANT_BOOL value) = 0;
  virtual HRESULT get_fullScreen(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_fullScreen(VARIANT_BOOL value) = 0;
  virtual HRESULT get_enableContextMenu(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_enableContextMenu(VARIANT_BOOL value) = 0;
  virtual HRESULT put_uiMode(BSTR mode) = 0;
  virtual HRESULT get_uiMode(BSTR* mode) = 0;
  virtual HRESULT get_stretchToFit(VARIANT_BOOL* value) = 0;
  virtual HRESULT put_stretchToFit(VARIANT_BOOL value) = 0;

 protected:
  ~IWMPPlayer4() = default;
};

// How a host places a control's window inside its own: the layer's stand-in for in-place
// activation. A control without it is windowless.
struct IHostedControl : IUnknown {
  // Shows the control's window as a child filling `container` (null detaches it).
  virtual HRESULT AttachWindow(QWidget* container) = 0;

 protected:
  ~IHostedControl() = default;
};

template <>
struct ComTraits<IWMPCore> {
  static const IID& iid() { return IID_IWMPCore; }
};
template <>
struct ComTraits<IWMPControls> {
  static const IID& iid() { return IID_IWMPControls; }
};
template <>
struct ComTraits<IWMPSettings> {
  static const IID& iid() { return IID_IWMPSettings; }
};
template <>
struct ComTraits<IWMPMedia> {
  static const IID& iid() { return IID_IWMPMedia; }
};
template <>
struct ComTraits<IWMPPlayer4> {
  static const IID& iid() { return IID_IWMPPlayer4; }
};
template <>
struct ComTraits<IHostedControl> {
  static const IID& iid() { return IID_IHostedControl; }
};

// Registers the libmpv control under CLSID_WindowsMediaPlayer (done once at start-up; tests
// call it again to put the real control back after registering a fake).
void RegisterMediaPlayerControl();
