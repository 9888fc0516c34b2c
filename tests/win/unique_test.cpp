// RAII owners: each owner type is run through the same cases, with a probe
// that asks the system whether the handle is still alive. Probes run right
// after the free, before anything new is created, so a recycled handle value
// cannot make a freed handle look alive.
#include <gtest/gtest.h>

#include <type_traits>

#include "platform/com_ptr_win.h"
#include "platform/gdi_win.h"
#include "platform/unique_win.h"

namespace {

// The GDI cases share this probe and add only Make. GetObjectType returns 0 for a handle that
// names no GDI object, whatever its kind, so it serves bitmaps, fonts, brushes, regions, pens and
// DCs alike.
template <typename O, typename H>
struct GdiCase {
  using Owner = O;
  static bool Alive(H h) { return GetObjectType(h) != 0; }
};

struct BitmapCase : GdiCase<unique_hbitmap, HBITMAP> {
  static HBITMAP Make() { return CreateBitmap(4, 4, 1, 32, nullptr); }
};
struct FontCase : GdiCase<unique_hfont, HFONT> {
  static HFONT Make() {
    return CreateFontW(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
  }
};
struct BrushCase : GdiCase<unique_hbrush, HBRUSH> {
  static HBRUSH Make() { return CreateSolidBrush(RGB(1, 2, 3)); }
};
struct RegionCase : GdiCase<unique_hrgn, HRGN> {
  static HRGN Make() { return CreateRectRgn(0, 0, 5, 5); }
};
struct GdiObjectCase : GdiCase<unique_hgdiobj, HGDIOBJ> {
  static HGDIOBJ Make() { return CreatePen(PS_SOLID, 1, RGB(0, 0, 0)); }
};
struct MemoryDcCase : GdiCase<unique_hdc, HDC> {
  static HDC Make() { return CreateCompatibleDC(nullptr); }
};
struct MenuCase {
  using Owner = unique_hmenu;
  static HMENU Make() { return CreatePopupMenu(); }
  static bool Alive(HMENU h) { return IsMenu(h) != FALSE; }
};
struct IconCase {
  using Owner = unique_hicon;
  static HICON Make() {
    // One bit per pixel: 32 pixels take 4 bytes, and 32 such rows make the 128 bytes of each mask.
    static const BYTE andBits[4 * 32] = {};
    static const BYTE xorBits[4 * 32] = {};
    return CreateIcon(nullptr, 32, 32, 1, 1, andBits, xorBits);
  }
  static bool Alive(HICON h) {
    ICONINFO info;
    if (!GetIconInfo(h, &info)) return false;
    // GetIconInfo makes new bitmaps for its caller, so each probe deletes them; a black-and-white
    // icon, like the one made here, has no colour bitmap.
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return true;
  }
};
struct WindowCase {
  using Owner = unique_hwnd;
  static HWND Make() {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  static bool Alive(HWND h) { return IsWindow(h) != FALSE; }
};
struct EventCase {
  using Owner = unique_handle;
  static HANDLE Make() { return CreateEventW(nullptr, TRUE, FALSE, nullptr); }
  static bool Alive(HANDLE h) {
    DWORD flags;
    return GetHandleInformation(h, &flags) != FALSE;
  }
};
struct FileCase : EventCase {
  using Owner = unique_hfile;
  static HANDLE Make() {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // With 0 as its number, GetTempFileNameW creates the file to reserve the name. CREATE_ALWAYS
    // then opens over it, and the delete-on-close flag removes it when the owner closes the
    // handle.
    GetTempFileNameW(dir, L"uqt", 0, path);
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  }
};
struct InternetCase {
  using Owner = unique_hinternet;
  static HINTERNET Make() {
    return InternetOpenW(L"owner test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  }
  static bool Alive(HINTERNET h) {
    DWORD type = 0, size = sizeof(type);
    return InternetQueryOptionW(h, INTERNET_OPTION_HANDLE_TYPE, &type, &size) != FALSE;
  }
};
struct ViewCase {
  using Owner = unique_view;
  static void* Make() {
    // The view keeps the section alive after its handle is closed.
    unique_handle mapping(
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    return mapping ? MapViewOfFile(mapping.get(), FILE_MAP_WRITE, 0, 0, 0) : nullptr;
  }
  static bool Alive(void* p) {
    MEMORY_BASIC_INFORMATION info;
    // VirtualQuery also succeeds on an address that is no longer mapped, reporting MEM_FREE, so
    // the state has to be compared.
    return VirtualQuery(p, &info, sizeof(info)) == sizeof(info) && info.State == MEM_COMMIT;
  }
};

template <typename Case>
class OwnerTest : public ::testing::Test {};

using OwnerCases =
    ::testing::Types<BitmapCase, FontCase, BrushCase, RegionCase, GdiObjectCase, MemoryDcCase, MenuCase,
                     IconCase, WindowCase, EventCase, FileCase, InternetCase, ViewCase>;
// Runs each typed test once per case. A new owner needs a struct with Owner, Make and Alive, and a
// place in the list above.
TYPED_TEST_SUITE(OwnerTest, OwnerCases);

TYPED_TEST(OwnerTest, FreesOnScopeExitOnly) {
  using Owner = typename TypeParam::Owner;
  static_assert(!std::is_copy_constructible_v<Owner> && !std::is_copy_assignable_v<Owner>);
  auto h = TypeParam::Make();
  // Without this, a Make that failed would pass the last check, as its handle is dead with or
  // without an owner.
  ASSERT_TRUE(TypeParam::Alive(h));
  {
    Owner owner(h);
    EXPECT_TRUE(owner);
    EXPECT_EQ(owner.get(), h);
  }
  EXPECT_FALSE(TypeParam::Alive(h));
}

TYPED_TEST(OwnerTest, ReleaseGivesUpOwnership) {
  using Owner = typename TypeParam::Owner;
  auto h = TypeParam::Make();
  {
    Owner owner(h);
    EXPECT_EQ(owner.release(), h);
    EXPECT_FALSE(owner);
  }
  EXPECT_TRUE(TypeParam::Alive(h));
  Owner(h).reset();
  EXPECT_FALSE(TypeParam::Alive(h));
}

TYPED_TEST(OwnerTest, MoveTransfersAndAssignmentFreesTheOld) {
  using Owner = typename TypeParam::Owner;
  auto first = TypeParam::Make();
  auto second = TypeParam::Make();
  Owner a(first);
  Owner b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), first);

  Owner c(second);
  c = std::move(b);
  // c is still in scope here, so it was the assignment, not a destructor, that freed second.
  EXPECT_FALSE(TypeParam::Alive(second));
  EXPECT_TRUE(TypeParam::Alive(first));
  EXPECT_EQ(c.get(), first);
}

TYPED_TEST(OwnerTest, ResetFreesUnlessGivenTheSameHandle) {
  using Owner = typename TypeParam::Owner;
  auto h = TypeParam::Make();
  Owner owner(h);
  // Freeing before storing would leave the owner holding a dead handle, so the same value must
  // change nothing.
  owner.reset(h);
  EXPECT_TRUE(TypeParam::Alive(h));
  *owner.addressof() = TypeParam::Make();  // addressof frees what was there
  // C++17 evaluates the right side of an assignment first: Make ran while h was alive, so the new
  // handle cannot have taken its value, and addressof freed h afterwards.
  EXPECT_FALSE(TypeParam::Alive(h));
  EXPECT_TRUE(TypeParam::Alive(owner.get()));
}

// Win32 calls fail in two ways, CreateEventW with null and CreateFileW with INVALID_HANDLE_VALUE.
// Each owner starts out with its own kind's value, but has to treat both as empty.
TEST(KernelHandleOwner, BothFailureValuesAreEmpty) {
  EXPECT_EQ(unique_handle().get(), nullptr);
  EXPECT_EQ(unique_hfile().get(), INVALID_HANDLE_VALUE);
  for (HANDLE empty : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE}) {
    EXPECT_FALSE(unique_handle(empty));
    EXPECT_FALSE(unique_hfile(empty));
  }
}

// A COM object on the stack whose count is only counted, never acted on.
class CountedPersist : public IPersist {
 public:
  // Starts at 0, not at the usual 1 of a new COM object, so it shows just the references taken
  // during a test.
  LONG refs = 0;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IPersist) {
      *out = static_cast<IPersist*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
};

TEST(ComPtrTest, CopyCountsMoveDoesNot) {
  CountedPersist object;
  {
    ComPtr<IPersist> a(&object);
    EXPECT_EQ(object.refs, 1);
    ComPtr<IPersist> b = a;
    EXPECT_EQ(object.refs, 2);
    // The reference moves with the pointer: b's becomes c's and the count stays at 2.
    ComPtr<IPersist> c = std::move(b);
    EXPECT_EQ(object.refs, 2);
    EXPECT_FALSE(b);
    c = a;  // same object: one reference dropped, one taken
    EXPECT_EQ(object.refs, 2);
    c.reset();
    EXPECT_EQ(object.refs, 1);
  }
  EXPECT_EQ(object.refs, 0);
}

TEST(ComPtrTest, AdoptAndReleaseHandOverWithoutCounting) {
  CountedPersist object;
  // Plays the reference an API hands out already counted. Adopt takes it over and release passes
  // it on to raw, so the count stays 1 even after p is gone.
  object.AddRef();
  IPersist* raw = nullptr;
  {
    auto p = ComPtr<IPersist>::Adopt(&object);
    EXPECT_EQ(object.refs, 1);
    raw = p.release();
  }
  EXPECT_EQ(raw, &object);
  EXPECT_EQ(object.refs, 1);
  ComPtr<IPersist> slot(&object);
  EXPECT_EQ(object.refs, 2);
  // Called for its effect: it drops the held reference, from 2 to 1, before an out parameter could
  // overwrite the pointer.
  slot.addressof();
  EXPECT_EQ(object.refs, 1);
}

TEST(ComPtrTest, AsQueriesTheInterface) {
  CountedPersist object;
  ComPtr<IUnknown> unknown(static_cast<IUnknown*>(&object));
  {
    ComPtr<IPersist> persist = unknown.As<IPersist>();
    EXPECT_EQ(persist.get(), &object);
    // One for unknown and one from QueryInterface; 3 would mean that As had counted the second
    // again.
    EXPECT_EQ(object.refs, 2);
    ComPtr<IStream> stream;
    EXPECT_EQ(unknown.As(&stream), E_NOINTERFACE);
    EXPECT_FALSE(stream);
    EXPECT_EQ(object.refs, 2);
  }
  EXPECT_EQ(object.refs, 1);
  // As on an empty pointer gives an empty one and does not call through null.
  EXPECT_FALSE(ComPtr<IUnknown>().As<IPersist>());
}

TEST(ScopedSelectObjectTest, RestoresBeforeTheOwnerFreesTheObject) {
  unique_hdc dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_BITMAP);
  HBITMAP selected = nullptr;
  {
    unique_hbitmap bitmap(CreateCompatibleBitmap(dc.get(), 8, 8));
    // Declared after bitmap, so destroyed before it: the original goes back into the DC first, and
    // only then is the bitmap deleted. The other order would leave the deletion to fail.
    ScopedSelectObject select(dc.get(), bitmap.get());
    selected = bitmap.get();
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), selected);
    EXPECT_EQ(select.previous(), original);
  }
  EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), original);
  // A bitmap still selected into a DC cannot be deleted.
  EXPECT_EQ(GetObjectType(selected), 0u);
}

}  // namespace
