// The game window's skin geometry as data: which rectangles of the sprite
// sheet become the eight frame pieces and the button images, where the
// children go for a window size, and what the paint handler draws where.
//
// Everything here is computed from the configuration records and plain sizes;
// the Win32 view only cuts bitmaps, moves windows and calls StretchBlt with
// the answers. Arithmetic on configuration values is done in 64 bits and
// saturated to the int range, so that absurd numbers in a skin give absurd
// rectangles rather than undefined behaviour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/launcher_config.h"

struct Point {
  int x = 0;
  int y = 0;
};

struct Size {
  int width = 0;
  int height = 0;
};

// Same convention as a Win32 RECT: right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

bool operator==(const Point& a, const Point& b);
bool operator==(const Size& a, const Size& b);
bool operator==(const Rect& a, const Rect& b);
inline bool operator!=(const Point& a, const Point& b) { return !(a == b); }
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

// A rectangle from its origin and size, saturating.
Rect RectFromOriginSize(int64_t x, int64_t y, int64_t width, int64_t height);

// The [gamePicN] record with 1-based number `number`, or null when the number
// names none (0, negative, or past the last record).
const GamePicEntry* FindGamePic(const std::vector<GamePicEntry>& pics, int32_t number);

// The frame pieces, numbered 1 to 8 as edgeImage1..8 name them:
//   1 top-left   2 top (title band)   3 top-right
//   4 left                            5 right
//   6 bottom-left 7 bottom            8 bottom-right
constexpr int kFramePieceCount = 8;
enum FramePieceNumber : int {
  kTopLeftPiece = 1,
  kTitleBandPiece = 2,
  kTopRightPiece = 3,
  kLeftEdgePiece = 4,
  kRightEdgePiece = 5,
  kBottomLeftPiece = 6,
  kBottomEdgePiece = 7,
  kBottomRightPiece = 8,
};

struct FramePiece {
  Rect source;  // in the sprite sheet; empty for a piece that names no picture
  int width = 0;
  int height = 0;
};

// The sizes of the eight pieces: all the window's frame geometry depends on.
class FrameSizes {
 public:
  FrameSizes() = default;
  // sizes[n - 1] is piece n.
  explicit FrameSizes(const std::array<Size, kFramePieceCount>& sizes) : m_sizes(sizes) {}

  // Piece numbers outside 1..8 read as 0.
  int W(int piece) const;
  int H(int piece) const;

  // The edges the layout, hit test and drag are measured from.
  int TitleBandHeight() const { return H(kTitleBandPiece); }
  int LeftEdgeWidth() const { return W(kLeftEdgePiece); }
  int RightEdgeWidth() const { return W(kRightEdgePiece); }
  int BottomEdgeHeight() const { return H(kBottomEdgePiece); }

 private:
  std::array<Size, kFramePieceCount> m_sizes{};
};

// An edgeImage value that names no picture gives an empty 0 x 0 piece: it is
// neither cut nor drawn, and its edge of the frame has no thickness.
std::array<FramePiece, kFramePieceCount> ComputeFramePieces(const std::array<int32_t, 8>& edgeImages,
                                                            const std::vector<GamePicEntry>& pics);
FrameSizes SizesOf(const std::array<FramePiece, kFramePieceCount>& pieces);

// The three images of a title-bar button, stacked downwards in the sheet.
struct ButtonSprites {
  Rect normal;
  Rect down;
  Rect over;
};

// False when the entry's `image` names no picture: such an entry gets no
// button at all.
bool ComputeButtonSprites(const GameButtonEntry& button, const std::vector<GamePicEntry>& pics,
                          ButtonSprites& out);

// A button's place for window width `windowWidth`: its `x` counts from the
// window's right edge, and in the normal state also from inside the right
// frame edge (w5). `pic` is the picture the button's `image` names.
Rect ButtonRect(int windowWidth, bool maximized, const FrameSizes& frame, const GameButtonEntry& button,
                const GamePicEntry& pic);

// The browser's place: below the title band, full width when maximized,
// inside the side and bottom edges otherwise. The browser is created with
// the normal-state rectangle of a work-area-sized window.
Rect BrowserRect(Size window, bool maximized, const FrameSizes& frame);

// The logo at (logx, logy) with the logo image's size.
Rect LogoRect(const GlobalSettings& settings, Size logo);

// Where LayoutChildren puts the children. `buttonEntries` holds, in creation
// order, the entry index of every button that exists; buttons[i] is the
// rectangle of that button (empty if its entry or picture went missing).
struct ChildLayout {
  std::vector<Rect> buttons;
  Rect browser;
};
ChildLayout ComputeLayout(Size window, bool maximized, const FrameSizes& frame,
                          const std::vector<GameButtonEntry>& entries, const std::vector<GamePicEntry>& pics,
                          const std::vector<size_t>& buttonEntries);

// The window's own states. Full screen is a flag kept beside maximized, so
// that leaving it can return to whichever of the two others it came from.
enum class WindowMode { Maximized, Normal, FullScreen };

// One StretchBlt of a whole piece bitmap onto `dest`.
struct PaintStep {
  int piece = 0;  // 1..8
  Rect dest;
};

// What OnPaint draws for a non-iconic window: the pieces in order, then (when
// `drawTitle`) a forced repaint of every button and the title text on top.
struct PaintPlan {
  std::vector<PaintStep> steps;
  bool drawTitle = false;
};
PaintPlan ComputePaintPlan(Size window, WindowMode mode, const FrameSizes& frame);

// Where the icon of a minimized window is drawn in its client area.
Point CenteredIconOrigin(Size client, Size icon);
