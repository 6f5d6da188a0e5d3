// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/com/comptr.h"
#include "platform/com/object.h"
#include "platform/com/olecheck.h"
#include "platform/com/widestring.h"

namespace {

// Checks the COM layer from its text forms up to object creation and error reporting: GUIDs,
// ComPtr, strings and variants, apartments, the class registry, and the checks that turn a failed
// HRESULT into an EOleException. TestThing is the object behind the pointer and creation tests;
// its creator function is registered under this class id by the tests that need it and taken out
// again at their end. Error info belongs to the calling thread and is used up by reading it, so a
// test sets it just before the call that should consume it.
constexpr CLSID CLSID_TestThing = GuidLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");

struct ITestThing : IUnknown {
  static constexpr IID iid = GuidLiteral("{11111111-2222-3333-4444-555555555555}");
  virtual int Value() = 0;

 protected:
  // Keeps holders of the interface from deleting the object; it goes with its last Release.
  ~ITestThing() = default;
};
constexpr IID IID_ITestThing = ITestThing::iid;

class TestThing final : public ComObject<ITestThing> {
 public:
  int Value() override { return 42; }
};

// The new object starts with one reference, held here. A successful QueryInterface adds the
// caller's, and the Release drops ours: 1, 2, 1. If the interface is refused, the same Release
// takes the count from 1 to 0 and destroys the object, so both paths need it.
HRESULT CreateTestThing(REFIID riid, void** object) {
  auto* thing = new TestThing;
  HRESULT hr = thing->QueryInterface(riid, object);
  thing->Release();
  return hr;
}

}  // namespace

TEST(Guid, ParsesAndFormatsTheRegistryForm) {
  GUID guid;
  // Parsing takes lower-case digits, while GuidToString below writes upper-case ones, so the two
  // texts differ only in case.
  ASSERT_TRUE(ParseGuid("{6bf52a52-394a-11d3-b153-00c04f79faa6}", guid));
  EXPECT_EQ(guid.Data1, 0x6BF52A52u);
  EXPECT_EQ(guid.Data2, 0x394A);
  EXPECT_EQ(guid.Data3, 0x11D3);
  // Data4 holds the last two groups byte by byte in text order: b153 gives B1 and 53 at 0 and 1,
  // and 00c04f79faa6 fills 2 to 7.
  EXPECT_EQ(guid.Data4[0], 0xB1);
  EXPECT_EQ(guid.Data4[7], 0xA6);
  EXPECT_EQ(GuidToString(guid), "{6BF52A52-394A-11D3-B153-00C04F79FAA6}");
  EXPECT_TRUE(guid == GuidLiteral("{6BF52A52-394A-11D3-B153-00C04F79FAA6}"));
}

TEST(Guid, RefusesMalformedText) {
  for (const char* text :
       {"", "6BF52A52-394A-11D3-B153-00C04F79FAA6", "{6BF52A52-394A-11D3-B153-00C04F79FAA}",
        "{6BF52A52-394A-11D3-B153-00C04F79FAAG}", "{6BF52A52+394A-11D3-B153-00C04F79FAA6}",
        "{6BF52A52-394A-11D3-B153+00C04F79FAA6}", "{6BF52A52-394A-11D3B-153-00C04F79FAA6}",
        "(6BF52A52-394A-11D3-B153-00C04F79FAA6)", "{6BF52A52-394A-11D3-B153-00C04F79FAA6}}",
        "{ 6BF52A52-394A-11D3-B153-00C04F79FAA}"}) {
    // A known value beforehand shows that a refused text leaves the GUID untouched, even where the
    // fault comes late, as with the G in the last digit, after the earlier groups have been read.
    GUID guid = GuidLiteral("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    EXPECT_FALSE(ParseGuid(text, guid)) << text;
    EXPECT_EQ(GuidToString(guid), "{01234567-89AB-CDEF-0123-456789ABCDEF}")
        << "changed by " << text;
  }
}

// GuidLiteral is ParseGuid run by the compiler, so what ParseGuid refuses does not compile.
constexpr bool ParsesAtCompileTime(std::string_view text) {
  GUID guid;
  return ParseGuid(text, guid);
}
static_assert(ParsesAtCompileTime("{6BF52A52-394A-11D3-B153-00C04F79FAA6}"));
// An x stands where the last dash belongs; in the next line the closing brace is missing.
static_assert(!ParsesAtCompileTime("{6BF52A52-394A-11D3-B153x00C04F79FAA6}"));
static_assert(!ParsesAtCompileTime("{6BF52A52-394A-11D3-B153-00C04F79FAA6"));
static_assert(GuidLiteral("{6bf52a52-394a-11d3-b153-00c04f79faa6}").Data4[7] == 0xA6);

TEST(ComPtr, KeepsReferenceCountsBalanced) {
  long before = LiveComObjects();
  {
    auto owned = ComPtr<ITestThing>::Attach(new TestThing);
    EXPECT_EQ(LiveComObjects(), before + 1);
    ComPtr<ITestThing> copy = owned;
    ComPtr<IUnknown> unknown = owned.As<IUnknown>();
    // Moving hands over the reference of copy without touching the count, which stays at 3, and
    // leaves copy empty.
    ComPtr<ITestThing> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved->Value(), 42);
    EXPECT_EQ(owned->AddRef(), 4u);  // owned, unknown, moved, and this call
    // Takes back the AddRef made by hand; without it the object would outlive the block and the
    // final count would be one too high.
    owned->Release();
  }
  EXPECT_EQ(LiveComObjects(), before);
}

TEST(ComPtr, FailedCastRaisesInterfaceNotSupported) {
  auto thing = ComPtr<ITestThing>::Attach(new TestThing);
  // As answers a missing interface with an empty pointer, where Cast raises.
  EXPECT_FALSE(thing.As<IDispatch>());
  try {
    thing.Cast<IDispatch>();
    FAIL() << "no exception";
  } catch (const EIntfCastError& e) {
    EXPECT_EQ(e.Message(), "Interface not supported");
  }
}

TEST(WideString, EmptyTextIsTheNullString) {
  WideString empty = WideString::FromAnsi("");
  // Empty text allocates nothing: it is the null BSTR, which COM treats as a string of length
  // zero.
  EXPECT_EQ(empty.Get(), nullptr);
  EXPECT_TRUE(empty.IsEmpty());
  WideString text = WideString::FromAnsi("Z:\\tmp\\ファイル.mp4");
  ASSERT_NE(text.Get(), nullptr);
  // Counted in UTF-16 units, not bytes: 7 up to the last backslash, 4 for the katakana and 4 for
  // the extension.
  EXPECT_EQ(SysStringLen(text.Get()), 15u);
  EXPECT_EQ(text.ToAnsi(), "Z:\\tmp\\ファイル.mp4");
  EXPECT_EQ(WideString::Attach(nullptr).ToAnsi(), "");
}

TEST(Variant, CopyAndClearOwnTheirStrings) {
  VARIANT source;
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocString(u"abc");
  VARIANT copy;
  ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
  // The copy has a string of its own. Were it shared, the two clears below would free it twice.
  EXPECT_NE(copy.bstrVal, source.bstrVal);
  EXPECT_EQ(std::u16string(copy.bstrVal), u"abc");
  VariantClear(&source);
  VariantClear(&copy);
  EXPECT_EQ(copy.vt, VT_EMPTY);
}

TEST(CoInitialize, CountsPerThread) {
  // A thread of its own starts with a count of 0, whatever other tests did on the main thread.
  std::thread([] {
    EXPECT_EQ(CoInitializeCount(), 0);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // S_FALSE is still a success and still counts, so it needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeCount(), 2);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeCount(), 0);
    CoUninitialize();  // unbalanced: ignored
    EXPECT_EQ(CoInitializeCount(), 0);
  }).join();
}

TEST(CoCreateInstance, ConsultsTheClassRegistry) {
  CoInitialize(nullptr);
  CoRegisterClassCreator(CLSID_TestThing, &CreateTestThing);
  ComPtr<ITestThing> thing;
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing,
                             thing.ReceiveVoid()),
            S_OK);
  ASSERT_TRUE(thing);
  EXPECT_EQ(thing->Value(), 42);

  ComPtr<IDispatch> dispatch;
  // The class is found and created, but TestThing has no IDispatch; the creator's own status comes
  // back.
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                             dispatch.ReceiveVoid()),
            E_NOINTERFACE);
  EXPECT_FALSE(dispatch);

  // A null creator takes the class out of the registry.
  CoRegisterClassCreator(CLSID_TestThing, nullptr);
  // An earlier failure's error info does not describe this one.
  SetErrorInfoText(u"Earlier", u"An earlier failure");
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing,
                             thing.ReceiveVoid()),
            REGDB_E_CLASSNOTREG);
  // The pointer held the first object until this call; a failed creation must leave it empty.
  EXPECT_FALSE(thing);
  IErrorInfo* left = nullptr;
  EXPECT_EQ(GetErrorInfo(0, &left), S_FALSE);
  // Reached with an object only if the check above failed; released so that it does not leak into
  // later tests.
  if (left) left->Release();
  CoUninitialize();
}

TEST(CoCreateInstance, NeedsAnApartment) {
  // Registered, so that the missing CoInitialize on the new thread is the only reason left to
  // fail.
  CoRegisterClassCreator(CLSID_TestThing, &CreateTestThing);
  std::thread([] {
    // Not null, to show that the failing call clears it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing, &object),
        CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
  }).join();
  CoRegisterClassCreator(CLSID_TestThing, nullptr);
}

TEST(ErrorInfo, IsHandedOverOnceAndCleared) {
  SetErrorInfoText(u"Source", u"Something failed");
  ComPtr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.Receive()), S_OK);
  WideString text;
  info->GetDescription(text.Receive());
  EXPECT_EQ(text.ToAnsi(), "Something failed");
  ComPtr<IErrorInfo> again;
  EXPECT_EQ(GetErrorInfo(0, again.Receive()), S_FALSE);
  EXPECT_FALSE(again);
}

TEST(OleCheck, RaisesWithTheErrorInfoDescription) {
  SetErrorInfoText(u"WindowsMediaPlayer", u"The volume cannot be read.");
  try {
    OleCheck(E_FAIL);
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), E_FAIL);
    EXPECT_EQ(e.Message(), "The volume cannot be read.");
    EXPECT_EQ(e.Source(), "WindowsMediaPlayer");
  }
}

TEST(OleCheck, FallsBackToTheSystemMessageText) {
  struct Case {
    HRESULT code;
    const char* message;
  };
  // The first three codes have a system text, HRESULT_FROM_WIN32(2) that of Win32 error 2. The
  // last has none, so the message is made from the code in hexadecimal.
  for (const Case& c : {Case{REGDB_E_CLASSNOTREG, "Class not registered"},
                        Case{E_NOINTERFACE, "No such interface supported"},
                        Case{HRESULT_FROM_WIN32(2), "The system cannot find the file specified."},
                        Case{HResult(0x8004ABCD), "OLE error 8004ABCD"}}) {
    try {
      OleCheck(c.code);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Message(), c.message);
      EXPECT_EQ(e.ErrorCode(), c.code);
    }
  }
  // S_FALSE is a success code: it is returned as it came, not raised.
  EXPECT_EQ(OleCheck(S_FALSE), S_FALSE);
}

namespace {
// Stands for a server that fills in the details only when asked, through pfnDeferredFillIn. The
// string it allocates passes to whoever owns the structure.
HRESULT FillIn(EXCEPINFO* info) {
  info->bstrDescription = SysAllocString(u"Filled in later");
  info->scode = HResult(0x80070005);
  return S_OK;
}
}  // namespace

TEST(DispatchCheck, RaisesTheControlsExceptionInformation) {
  EXCEPINFO info;
  info.bstrSource = SysAllocString(u"Control");
  info.bstrDescription = SysAllocString(u"Bad address");
  info.scode = E_INVALIDARG;
  try {
    DispatchCheck(DISP_E_EXCEPTION, info);
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    // The code raised is the scode inside the structure, not the DISP_E_EXCEPTION that only says
    // to look there.
    EXPECT_EQ(e.ErrorCode(), E_INVALIDARG);
    EXPECT_EQ(e.Message(), "Bad address");
    EXPECT_EQ(e.Source(), "Control");
  }
  EXPECT_EQ(info.bstrDescription, nullptr);  // freed by the check

  EXCEPINFO deferred;
  // No text is set here, so the message can only come from the callback.
  deferred.pfnDeferredFillIn = &FillIn;
  try {
    DispatchCheck(DISP_E_EXCEPTION, deferred);
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Message(), "Filled in later");
    EXPECT_EQ(e.ErrorCode(), HResult(0x80070005));
  }
}

TEST(DispatchCheck, OtherStatusesCarryTheirOwnText) {
  EXCEPINFO info;
  try {
    // Only DISP_E_EXCEPTION refers to the structure; this status brings its own text although info
    // is empty.
    DispatchCheck(DISP_E_MEMBERNOTFOUND, info);
    FAIL() << "no exception";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(e.Message(), "Member not found.");
  }
  EXPECT_NO_THROW(DispatchCheck(S_OK, info));
}
