#include "screen_input.h"

#include <cstdint>

namespace {

INPUT KeyInput(WORD key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

INPUT MouseInput(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  return input;
}

bool Send(std::vector<INPUT>& inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

// One absolute move event, as a mouse gives. Only the input queue moves the
// pointer: SetCursorPos would also move the display's pointer, whose own
// motion events then reach the program late and out of step.
//
// A button event queued before the system has taken the move would be
// placed at the old position, on whatever window is there: the move is
// waited for. In a fresh Wine session the first move is sometimes dropped
// (the pointer stays where the display put it); an absolute move to the same
// place is harmless, so it is sent again until the pointer is there.
bool MovePointer(POINT to) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  if (width <= 0 || height <= 0) return false;
  INPUT move = MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE);
  // Normalised to 0..65535 over the primary screen, rounded up so that
  // scaling back (x * 65536 / width, truncated) gives the pixel itself.
  move.mi.dx = static_cast<LONG>((static_cast<int64_t>(to.x) * 65536 + width - 1) / width);
  move.mi.dy = static_cast<LONG>((static_cast<int64_t>(to.y) * 65536 + height - 1) / height);
  const auto arrived = [to] {
    POINT at;
    return GetCursorPos(&at) && at.x == to.x && at.y == to.y;
  };
  constexpr DWORD kTotalMs = 20000;
  constexpr DWORD kEachMs = 1000;
  for (DWORD waited = 0; waited < kTotalMs; waited += kEachMs) {
    std::vector<INPUT> inputs{move};
    if (!Send(inputs)) return false;
    if (WaitUntil(arrived, kEachMs)) return true;
  }
  return false;
}

}  // namespace

bool ReadScreen(const RECT& rect, std::vector<uint32_t>& pixels) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // our own memory: row 0 is the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP surface = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (memory && surface && bits) {
    HGDIOBJ old = SelectObject(memory, surface);
    ok = BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY) != FALSE;
    GdiFlush();
    SelectObject(memory, old);
    if (ok) {
      const auto* p = static_cast<const uint32_t*>(bits);
      pixels.assign(p, p + static_cast<size_t>(width) * static_cast<size_t>(height));
      for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFFu;
    }
  }
  if (surface) DeleteObject(surface);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok;
}

bool SendKeyStrokes(const std::vector<KeyStroke>& strokes) {
  std::vector<INPUT> inputs;
  for (const KeyStroke& stroke : strokes) {
    for (WORD modifier : stroke.modifiers) inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(stroke.key, false));
    inputs.push_back(KeyInput(stroke.key, true));
    for (auto it = stroke.modifiers.rbegin(); it != stroke.modifiers.rend(); ++it) {
      inputs.push_back(KeyInput(*it, true));
    }
  }
  return Send(inputs);
}

bool ClickAt(POINT screen) {
  if (!MovePointer(screen)) return false;
  std::vector<INPUT> click{MouseInput(MOUSEEVENTF_LEFTDOWN), MouseInput(MOUSEEVENTF_LEFTUP)};
  return Send(click);
}

bool DragFromTo(POINT from, POINT to, const std::function<bool()>& pressTaken, DWORD timeoutMs) {
  if (!MovePointer(from)) return false;
  std::vector<INPUT> down{MouseInput(MOUSEEVENTF_LEFTDOWN)};
  if (!Send(down)) return false;
  std::vector<INPUT> up{MouseInput(MOUSEEVENTF_LEFTUP)};
  if (!WaitUntil(pressTaken, timeoutMs)) {
    Send(up);
    return false;
  }
  constexpr int kSteps = 8;
  for (int i = 1; i <= kSteps; ++i) {
    Sleep(30);
    POINT p{from.x + (to.x - from.x) * i / kSteps, from.y + (to.y - from.y) * i / kSteps};
    if (!MovePointer(p)) return false;
  }
  Sleep(30);
  return Send(up);
}

bool DragFromTo(POINT from, POINT to) {
  return DragFromTo(
      from, to, [] { return true; }, 0);
}

bool MakeForeground(HWND hwnd, DWORD timeoutMs) {
  return WaitUntil(
      [hwnd] {
        if (GetForegroundWindow() == hwnd) return true;
        SetForegroundWindow(hwnd);
        return GetForegroundWindow() == hwnd;
      },
      timeoutMs);
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (done()) return true;
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(20);
  }
}
