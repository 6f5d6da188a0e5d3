// SPDX-License-Identifier: GPL-3.0-or-later
// The object bases: QueryInterface from a list of interfaces, reference counts, the dispatch
// bases, a member's failure under Invoke, and calls through an empty ComPtr.
#include <gtest/gtest.h>

#include <functional>

#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/object.h"
#include "platform/com/widestring.h"

namespace {

// Drives small test objects through the COM object bases: one with three interfaces, one with a
// single dispatch interface and one with IUnknown alone. A test gives the first reference of a new
// object to a ComPtr through Attach, then checks what QueryInterface hands out, by pointer, by the
// value a member returns and by the reference count. Lifetimes are read as the change in
// LiveComObjects since the start of the test. The tests that use error info empty the thread's
// slot first, because whatever is left there carries over from test to test.
struct ITestBase : IDispatch {
  static constexpr IID iid = GuidLiteral("{0B1E0001-0000-4000-8000-000000000001}");
  virtual int Base() = 0;

 protected:
  // Protected and not virtual: code that holds the interface cannot delete the object, so Release
  // is its only way to let go.
  ~ITestBase() = default;
};
struct ITestDerived : ITestBase {
  static constexpr IID iid = GuidLiteral("{0B1E0001-0000-4000-8000-000000000002}");
  virtual int Derived() = 0;

 protected:
  ~ITestDerived() = default;
};
// Derives straight from IUnknown, unlike the other two, so within an object it is a separate base
// with its own address and its own table of functions.
struct ITestOther : IUnknown {
  static constexpr IID iid = GuidLiteral("{0B1E0001-0000-4000-8000-000000000003}");
  virtual int Other() = 0;

 protected:
  ~ITestOther() = default;
};

// Three faces: a dispatch interface with its base, and a plain one.
class Faces final : public DispatchObject<ITestDerived, ITestBase, ITestOther> {
 public:
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  // Each member returns a different number, so a call that lands in the wrong face shows in the
  // result.
  int Base() override { return 1; }
  int Derived() override { return 2; }
  int Other() override { return 3; }
};

class Bare final : public ComObject<IUnknown> {};

// Overrides neither Invoke nor GetIDsOfNames, so the answers the tests get from those two come
// from the base class.
class Single final : public SingleInterfaceObject<ITestBase> {
 public:
  int Base() override { return 7; }
};

// The number of references, read as AddRef and Release see it.
ULONG Refs(IUnknown* object) {
  // The pair leaves the count as it was, and Release reports it: with one holder it goes 1, 2, 1
  // and returns 1. The caller must hold a reference, or this Release would be the last one.
  object->AddRef();
  return object->Release();
}

// Calls a member of the face handed out as `I`, then releases it.
template <typename I, int (I::*member)()>
int CallAndRelease(void* face) {
  // A void pointer carries no type, so the cast is right only if the face was asked for with the
  // iid of I. Attach takes over the reference QueryInterface added, and held drops it on return;
  // the face must not be used afterwards.
  auto held = ComPtr<I>::Attach(static_cast<I*>(face));
  return (held.Get()->*member)();
}

TEST(ComObject, AnswersEachListedInterfaceWithItsOwnFace) {
  auto faces = ComPtr<ITestDerived>::Attach(new Faces);
  struct Case {
    const char* name;
    const IID& iid;
    int (*callAndRelease)(void*);
    int expected;
  };
  const Case cases[] = {
      {"ITestDerived", ITestDerived::iid, &CallAndRelease<ITestDerived, &ITestDerived::Derived>, 2},
      {"ITestBase", ITestBase::iid, &CallAndRelease<ITestBase, &ITestBase::Base>, 1},
      {"ITestOther", ITestOther::iid, &CallAndRelease<ITestOther, &ITestOther::Other>, 3},
  };
  for (const Case& c : cases) {
    void* face = nullptr;
    // A fatal check, as the steps below call through the face.
    ASSERT_EQ(faces->QueryInterface(c.iid, &face), S_OK) << c.name;
    ASSERT_NE(face, nullptr) << c.name;
    EXPECT_EQ(Refs(faces.Get()), 2u) << c.name;  // ours and the one handed out
    EXPECT_EQ(c.callAndRelease(face), c.expected) << c.name;
    EXPECT_EQ(Refs(faces.Get()), 1u) << c.name;
  }
}

TEST(ComObject, IUnknownIsOneIdentityAndIDispatchComesWithADispatchFace) {
  auto faces = ComPtr<ITestDerived>::Attach(new Faces);
  ComPtr<IUnknown> identity = faces.As<IUnknown>();
  ComPtr<ITestOther> other = faces.As<ITestOther>();
  ASSERT_TRUE(identity);
  ASSERT_TRUE(other);
  // Reached from any face, IUnknown is the same pointer: how COM compares objects.
  EXPECT_EQ(other.As<IUnknown>().Get(), identity.Get());
  EXPECT_EQ(faces.As<ITestBase>().As<IUnknown>().Get(), identity.Get());
  // Compared as plain addresses: the ITestOther face lies elsewhere in the object than the face
  // that serves as its identity.
  EXPECT_NE(static_cast<void*>(other.Get()), static_cast<void*>(identity.Get()));

  // ITestOther is no IDispatch itself, so this has to go through QueryInterface and come back on
  // the dispatch side of the same object.
  ComPtr<IDispatch> dispatch = other.As<IDispatch>();
  ASSERT_TRUE(dispatch);
  EXPECT_EQ(dispatch.Get(), static_cast<IDispatch*>(faces.Get()));
  // Starts at 9 so that the 0 below must have been written by the call.
  UINT count = 9;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);

  auto single = ComPtr<ITestBase>::Attach(new Single);
  EXPECT_TRUE(single.As<IDispatch>());
  EXPECT_FALSE(single.As<ITestOther>());
  // Listing ITestBase answers for its base IDispatch, but not for an interface derived from it.
  EXPECT_FALSE(single.As<ITestDerived>());

  auto bare = ComPtr<IUnknown>::Attach(new Bare);
  EXPECT_EQ(bare.As<IUnknown>().Get(), bare.Get());
  EXPECT_FALSE(bare.As<IDispatch>());
}

TEST(ComObject, RefusesOtherInterfacesAndNullResults) {
  auto faces = ComPtr<ITestDerived>::Attach(new Faces);
  struct Case {
    const IID& iid;
    void** object;
    HRESULT expected;
  };
  void* slot = reinterpret_cast<void*>(0x1);
  for (const Case& c :
       {Case{IErrorInfo::iid, &slot, E_NOINTERFACE}, Case{IID_NULL, &slot, E_NOINTERFACE},
        Case{ITestBase::iid, nullptr, E_POINTER}}) {
    // Set again for each case, because a refusal nulls it; otherwise a call that wrote nothing
    // would pass on the last round's null. The value is only compared, never followed.
    slot = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(faces->QueryInterface(c.iid, c.object), c.expected) << GuidToString(c.iid);
    if (c.object) {
      EXPECT_EQ(slot, nullptr) << GuidToString(c.iid);
    }
  }
  EXPECT_EQ(Refs(faces.Get()), 1u);
}

TEST(ComObject, LivesUntilTheLastReferenceGoes) {
  long before = LiveComObjects();
  auto* faces = new Faces;
  EXPECT_EQ(LiveComObjects(), before + 1);
  // The temporary ComPtr takes the first reference and dies at the end of this statement, leaving
  // other as the only holder.
  ComPtr<ITestOther> other = ComPtr<ITestDerived>::Attach(faces).As<ITestOther>();
  EXPECT_EQ(LiveComObjects(), before + 1);  // the ITestOther face keeps it
  EXPECT_EQ(other->Other(), 3);
  other.Reset();
  EXPECT_EQ(LiveComObjects(), before);
}

TEST(SingleInterfaceObject, KnowsNoMemberByDispatch) {
  auto single = ComPtr<ITestBase>::Attach(new Single);
  EXPECT_EQ(single->Base(), 7);
  DISPPARAMS params{};
  VARIANT result;
  EXPECT_EQ(
      single->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr),
      DISP_E_MEMBERNOTFOUND);
  // GetIDsOfNames takes pointers to writable characters, so the name is an array and not a
  // literal.
  OLECHAR name[] = u"Base";
  OLECHAR* names[] = {name};
  DISPID id = 0;
  EXPECT_EQ(single->GetIDsOfNames(IID_NULL, names, 1, 0, &id), DISP_E_UNKNOWNNAME);
}

TEST(ErrorInfo, IsACountedObject) {
  // A leftover object would be counted in before and then replaced by the new one, and the count
  // would not rise.
  SetErrorInfo(0, nullptr);
  long before = LiveComObjects();
  SetErrorInfoText(u"Source", u"Held by the thread");
  EXPECT_EQ(LiveComObjects(), before + 1);
  {
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, info.Receive()), S_OK);
    EXPECT_TRUE(info.As<IUnknown>());
    EXPECT_FALSE(info.As<IDispatch>());
    // Still one object: the thread's reference passed to info, which drops it at the end of the
    // block.
    EXPECT_EQ(LiveComObjects(), before + 1);
  }
  EXPECT_EQ(LiveComObjects(), before);
}

TEST(DispatchException, MovesTheMembersFailureIntoTheExceptionInformation) {
  struct Case {
    bool errorInfo;  // the failing member set one
    bool excepInfo;  // the caller passed one
    const char* description;
    const char* source;
    bool leftWithThread;
  };
  // With both present the texts move into the structure and the thread keeps nothing. Without
  // error info only the code is filled in. Without a structure there is nowhere to move the texts,
  // so the error info stays for the caller to fetch.
  for (const Case& c : {Case{true, true, "The player has been closed.", "Control", false},
                        Case{false, true, "", "", false}, Case{true, false, "", "", true}}) {
    SetErrorInfo(0, nullptr);
    if (c.errorInfo) SetErrorInfoText(u"Control", u"The player has been closed.");
    EXCEPINFO info;
    EXPECT_EQ(DispatchException(E_UNEXPECTED, c.excepInfo ? &info : nullptr), DISP_E_EXCEPTION);
    // Attach takes over the strings so that they are freed here; where no structure was passed
    // they are still null and read as empty text.
    WideString description = WideString::Attach(info.bstrDescription);
    WideString source = WideString::Attach(info.bstrSource);
    WideString helpFile = WideString::Attach(info.bstrHelpFile);
    EXPECT_EQ(info.scode, c.excepInfo ? E_UNEXPECTED : 0);
    EXPECT_EQ(description.ToAnsi(), c.description);
    EXPECT_EQ(source.ToAnsi(), c.source);
    ComPtr<IErrorInfo> left;
    EXPECT_EQ(GetErrorInfo(0, left.Receive()) == S_OK, c.leftWithThread) << c.errorInfo;
  }
}

TEST(ComPtr, ACallThroughAnEmptyPointerRaisesAnAccessViolation) {
  ComPtr<ITestBase> empty;
  try {
    empty->Base();
    FAIL() << "no exception";
  } catch (const EAccessViolation& e) {
    EXPECT_EQ(e.Message(), "Access violation. Read of address 0000000000000000");
  }
  auto single = ComPtr<ITestBase>::Attach(new Single);
  EXPECT_EQ(single->Base(), 7);
  // A pointer emptied by Reset must behave like one that was never set.
  single.Reset();
  EXPECT_THROW(single->Base(), EAccessViolation);
}

}  // namespace
