// SPDX-License-Identifier: GPL-3.0-or-later
// The media player control's interfaces, as far as the program and the host component use them.
//
// Lifetime: the control is a COM object created by CoCreateInstance under CLSID_WindowsMediaPlayer;
// every interface it hands out holds a reference to it. Threading: GUI thread only; libmpv's own
// threads never call into these interfaces. Errors: every method returns an HRESULT and, when it
// fails, sets the thread's error info with a description; a member that fails under Invoke
// returns DISP_E_EXCEPTION with that code and description in the EXCEPINFO.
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

constexpr DISPID DISPID_WMPCORE_URL = 1;
constexpr DISPID DISPID_WMPOCX_STRETCHTOFIT = 24;
constexpr DISPID DISPID_WMPOCXEVENT_CLICK = 6022;

// The control's published enumerations of openState and playState.
enum WMPOpenState {
  wmposUndefined = 0,
  wmposPlaylistChanging,
  wmposPlaylistLocating,
  wmposPlaylistConnecting,
  wmposPlaylistLoading,
  wmposPlaylistOpening,
  wmposPlaylistOpenNoMedia,
  wmposPlaylistChanged,
  wmposMediaChanging,
  wmposMediaLocating,
  wmposMediaConnecting,
  wmposMediaLoading,
  wmposMediaOpening,
  wmposMediaOpen,
  wmposBeginCodecAcquisition,
  wmposEndCodecAcquisition,
  wmposBeginLicenseAcquisition,
  wmposEndLicenseAcquisition,
  wmposBeginIndividualization,
  wmposEndIndividualization,
  wmposMediaWaiting,
  wmposOpeningUnknownURL
};
enum WMPPlayState {
  wmppsUndefined = 0,
  wmppsStopped,
  wmppsPaused,
  wmppsPlaying,
  wmppsScanForward,
  wmppsScanReverse,
  wmppsBuffering,
  wmppsWaiting,
  wmppsMediaEnded,
  wmppsTransitioning,
  wmppsReady,
  wmppsReconnecting,
  wmppsLast
};

// The control's event interface: a dispatch interface whose Invoke receives the events by
// dispatch id (DISPID_WMPOCXEVENT_CLICK: nButton, nShiftState, fX, fY).
struct WMPOCXEvents : IDispatch {
  static constexpr IID iid = GuidLiteral("{6BF52A51-394A-11D3-B153-00C04F79FAA6}");

 protected:
  ~WMPOCXEvents() = default;
};

struct IWMPMedia : IDispatch {
  static constexpr IID iid = GuidLiteral("{94D55E95-3FAC-11D3-B155-00C04F79FAA6}");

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
  static constexpr IID iid = GuidLiteral("{74C09E02-F828-11D2-A74B-00A0C905F36E}");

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
  static constexpr IID iid = GuidLiteral("{9104D1AB-80C9-4FED-ABF0-2E6417A6DF14}");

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
  static constexpr IID iid = GuidLiteral("{D84CCA99-CCE2-11D2-9ECC-0000F8085981}");

  virtual HRESULT close() = 0;                                // 7
  virtual HRESULT get_URL(BSTR* url) = 0;                     // 8
  virtual HRESULT put_URL(BSTR url) = 0;                      // 9
  virtual HRESULT get_openState(WMPOpenState* state) = 0;     // 10
  virtual HRESULT get_playState(WMPPlayState* state) = 0;     // 11
  virtual HRESULT get_controls(IWMPControls** controls) = 0;  // 12
  virtual HRESULT get_settings(IWMPSettings** settings) = 0;  // 13
  virtual HRESULT get_currentMedia(IWMPMedia** media) = 0;    // 14

 protected:
  ~IWMPCore() = default;
};

struct IWMPPlayer4 : IWMPCore {
  static constexpr IID iid = GuidLiteral("{6C497D62-8919-413C-82DB-E935FB3EC584}");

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
  // The layer's own interface, under an IID of its own.
  static constexpr IID iid = GuidLiteral("{3E0F6A1C-2B7D-4C58-9E41-7A5D2C8B0F13}");

  // Shows the control's window as a child filling `container`; E_POINTER for null.
  virtual HRESULT AttachWindow(QWidget* container) = 0;
  // Stops the player for good and removes its window. A host calls it before its container goes:
  // another holder of a reference may keep the control alive, but libmpv must not outlive the
  // window it draws into. The player's calls fail with E_UNEXPECTED afterwards.
  virtual HRESULT Shutdown() = 0;

 protected:
  ~IHostedControl() = default;
};

inline constexpr IID DIID_WMPOCXEvents = WMPOCXEvents::iid;
inline constexpr IID IID_IWMPCore = IWMPCore::iid;
inline constexpr IID IID_IWMPControls = IWMPControls::iid;
inline constexpr IID IID_IWMPSettings = IWMPSettings::iid;
inline constexpr IID IID_IWMPMedia = IWMPMedia::iid;
inline constexpr IID IID_IWMPPlayer4 = IWMPPlayer4::iid;
inline constexpr IID IID_IHostedControl = IHostedControl::iid;

// Registers the libmpv control under CLSID_WindowsMediaPlayer (the application's start-up does
// it, from the platform's table of classes in PlatformClasses.h; tests call it again to put the
// real control back after registering a fake).
void RegisterMediaPlayerControl();
