#include "directui/backend/win32/dwrite_text.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "directui/backend/win32/text_mask.h"
#include "directui/core/text_cache.h"

namespace exdui::win32 {
namespace {

// The same bounds as the other backend, counted in UTF-16 units.
constexpr size_t kChunkUnits = 512;
constexpr size_t kMaxChunkUnits = 16384;
constexpr double kMaxLayoutHeight = 1000000.0;
constexpr double kMaxLayoutWidth = 1000000.0;
constexpr size_t kMeasureEntries = 65536;
constexpr size_t kMeasureCost = size_t{64} << 20;
constexpr size_t kLayoutEntries = 256;
constexpr size_t kLayoutCost = size_t{64} << 20;
constexpr size_t kLayoutCostPerUnit = 32;  // rough memory of DirectWrite's glyphs per unit

// Tried in order when a family is not installed: the family the client
// asks for first, then what Windows, wine and Linux machines carry.
const char16_t* const kCjkFamilies[] = {u"Microsoft YaHei", u"微软雅黑", u"SimSun", u"宋体",
                                        u"WenQuanYi Micro Hei", u"Noto Sans CJK SC",
                                        u"Source Han Sans SC", u"Tahoma"};

// An ellipsized line (a title) is laid out whole; a longer text is cut first.
constexpr size_t kMaxEllipsizedUnits = 4096;

// Longer family names are cut: no installed family is named at such length.
constexpr size_t kMaxFamilyUnits = 128;

const WCHAR* Wide(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

bool FamilyInstalled(std::u16string_view family) {
  IDWriteFactory* factory = DWriteFactory();
  if (factory == nullptr || family.empty()) return false;
  ComRef<IDWriteFontCollection> fonts;
  if (FAILED(factory->GetSystemFontCollection(fonts.Out(), FALSE))) return false;
  const std::u16string name(family);
  UINT32 index = 0;
  BOOL exists = FALSE;
  return SUCCEEDED(fonts->FindFamilyName(Wide(name.c_str()), &index, &exists)) && exists;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

// Unpaired surrogates become U+FFFD; a single line shows its breaks as spaces
// (CR LF as one).
std::u16string CleanText(std::u16string_view text, bool singleLine) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      out.push_back(c);
      out.push_back(text[++i]);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      out.push_back(0xFFFD);
    } else if (singleLine && IsLineBreak(c)) {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out.push_back(u' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct LaidLine {
  size_t chunk;      // index of the chunk layout holding the line
  double top;        // pixels from the top of the text
  double height;
  double width;      // advance of the line without its trailing blanks
};

struct Chunk {
  ComRef<IDWriteTextLayout> layout;
  double top = 0;     // where the chunk's first line lies in the text
  double bottom = 0;  // below the chunk's last kept line
  size_t begin = 0, length = 0;  // the units laid out
  // The layout's glyphs as last drawn, kept for the next paint.
  mutable TextMask mask;
};

// An unwrapped line longer than this is drawn through a layout of only the
// part inside the clip: some Direct2D implementations (wine's) draw nothing
// for a run of many thousand glyphs.
constexpr size_t kLongLineUnits = 2048;

// The lines of one layout of the whole text, made chunk by chunk (see the
// other backend's text layout for why).
class ChunkedLines {
 public:
  ChunkedLines(const DWriteFont& font, std::u16string text, double width, uint32_t format)
      : font_(font),
        text_(std::move(text)),
        width_(width),
        format_(format),
        chunk_((format & EXDT_SINGLELINE) ? kMaxChunkUnits : kChunkUnits) {}

  size_t ExtendTo(double bottom);
  const std::vector<LaidLine>& Lines() const { return lines_; }
  const std::vector<Chunk>& Chunks() const { return chunks_; }
  double Height() const { return height_; }
  double Width() const { return widest_; }
  bool Complete() const { return next_ >= text_.size(); }
  size_t Units() const { return text_.size(); }

 private:
  ComRef<IDWriteTextLayout> MakeLayout(size_t begin, size_t length) const;
  size_t ChunkLength(size_t begin, size_t length) const;
  size_t AfterParagraph(size_t from) const;
  size_t BreakLongLine(const DWRITE_CLUSTER_METRICS* clusters, size_t count,
                       const DWRITE_LINE_METRICS& line, bool wholeRest);
  void AddRow(size_t begin, size_t length, double width, double height);

 public:
  // For a long unwrapped chunk: a layout of the clusters between fromX and
  // toX (relative to the line's start), and where it starts; empty when the
  // chunk is short or wrapped.
  ComRef<IDWriteTextLayout> VisibleSlice(size_t chunk, double fromX, double toX,
                                         double* sliceX) const;

 private:

  const DWriteFont& font_;
  std::u16string text_;
  double width_;  // pixels; < 0 for no wrapping
  uint32_t format_;
  size_t chunk_;
  size_t next_ = 0;
  double height_ = 0;
  double widest_ = 0;
  std::vector<Chunk> chunks_;
  std::vector<LaidLine> lines_;
};

ComRef<IDWriteTextLayout> ChunkedLines::MakeLayout(size_t begin, size_t length) const {
  ComRef<IDWriteTextLayout> layout;
  const float maxWidth = width_ >= 0 ? float(width_) : float(kMaxLayoutWidth);
  if (FAILED(DWriteFactory()->CreateTextLayout(Wide(text_.data() + begin), UINT32(length),
                                               font_.format.Get(), maxWidth, 1.0e7f,
                                               layout.Out())))
    return layout;
  if (width_ >= 0) {
    // Words first; a word longer than the line breaks between characters.
    // Lines are aligned when drawn, from their measured widths.
    if (FAILED(layout->SetWordWrapping(DWRITE_WORD_WRAPPING_EMERGENCY_BREAK)))
      layout->SetWordWrapping(DWRITE_WORD_WRAPPING_WRAP);
  } else {
    layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  }
  const DWRITE_TEXT_RANGE all{0, UINT32(length)};
  if (font_.underline) layout->SetUnderline(TRUE, all);
  if (font_.strikeout) layout->SetStrikethrough(TRUE, all);
  return layout;
}

// A chunk never ends inside a surrogate pair or between CR and LF.
size_t ChunkedLines::ChunkLength(size_t begin, size_t length) const {
  const size_t end = begin + length;
  if (end >= text_.size()) return text_.size() - begin;
  size_t n = length;
  if (n > 1 && IsLowSurrogate(text_[begin + n])) --n;
  if (text_[begin + n - 1] == u'\r' && text_[begin + n] == u'\n') ++n;
  return n;
}

size_t ChunkedLines::AfterParagraph(size_t from) const {
  for (size_t i = from; i < text_.size(); ++i) {
    if (text_[i] == u'\r')
      return (i + 1 < text_.size() && text_[i + 1] == u'\n') ? i + 2 : i + 1;
    if (IsLineBreak(text_[i])) return i + 1;
  }
  return text_.size();
}

void ChunkedLines::AddRow(size_t begin, size_t length, double width, double height) {
  ComRef<IDWriteTextLayout> layout = MakeLayout(begin, length);
  lines_.push_back(LaidLine{chunks_.size(), height_, height, width});
  chunks_.push_back(Chunk{layout, height_, height_ + height, begin, length, {}});
  widest_ = std::max(widest_, width);
  height_ += height;
}

// Cuts the first line of the text at next_ into rows no wider than the
// width, between clusters, at least one cluster a row. Keeps every row but
// the last, which may go on with the text after it (all rows at the end of
// the text); returns the units kept.
size_t ChunkedLines::BreakLongLine(const DWRITE_CLUSTER_METRICS* clusters, size_t count,
                                   const DWRITE_LINE_METRICS& line, bool wholeRest) {
  struct Row {
    size_t length;
    double width;
  };
  std::vector<Row> rows;
  Row row{0, 0};
  for (size_t i = 0; i < count; ++i) {
    if (row.length > 0 && row.width + clusters[i].width > width_) {
      rows.push_back(row);
      row = Row{0, 0};
    }
    row.length += clusters[i].length;
    row.width += clusters[i].width;
  }
  if (row.length > 0) rows.push_back(row);
  const bool takeAll = rows.size() == 1 || wholeRest;
  const size_t taken = takeAll ? rows.size() : rows.size() - 1;
  size_t units = 0;
  for (size_t i = 0; i < taken; ++i) {
    AddRow(next_ + units, rows[i].length, rows[i].width, line.height);
    units += rows[i].length;
  }
  // A row of the whole line also takes its trailing blanks and break.
  if (takeAll) units = std::max<size_t>(units, line.length);
  return std::max<size_t>(units, 1);
}

ComRef<IDWriteTextLayout> ChunkedLines::VisibleSlice(size_t index, double fromX, double toX,
                                                     double* sliceX) const {
  const Chunk& chunk = chunks_[index];
  if (width_ >= 0 || chunk.length <= kLongLineUnits) return {};
  UINT32 count = 0;
  chunk.layout->GetClusterMetrics(nullptr, 0, &count);
  std::vector<DWRITE_CLUSTER_METRICS> clusters(std::max<UINT32>(count, 1));
  if (FAILED(chunk.layout->GetClusterMetrics(clusters.data(), UINT32(clusters.size()), &count)))
    return {};
  size_t unit = 0, first = 0, last = 0;
  double x = 0, firstX = 0;
  bool started = false;
  for (UINT32 i = 0; i < count; ++i) {
    const double right = x + clusters[i].width;
    if (!started && right > fromX) {
      started = true;
      first = unit;
      firstX = x;
    }
    unit += clusters[i].length;
    if (started) last = unit;
    x = right;
    if (x >= toX) break;
  }
  if (!started || last <= first) return {};
  *sliceX = firstX;
  return MakeLayout(chunk.begin + first, last - first);
}

size_t ChunkedLines::ExtendTo(double bottom) {
  size_t laid = 0;
  std::vector<DWRITE_LINE_METRICS> metrics;
  std::vector<DWRITE_CLUSTER_METRICS> clusters;
  std::vector<double> widths;
  std::vector<size_t> firstCluster;
  while (!Complete() && height_ < bottom) {
    const size_t remaining = text_.size() - next_;
    const size_t length = ChunkLength(next_, std::min(remaining, chunk_));
    const bool last = length == remaining;
    ComRef<IDWriteTextLayout> layout = MakeLayout(next_, length);
    if (!layout) {
      next_ = text_.size();  // DirectWrite refused: show no more
      break;
    }
    laid += length;
    UINT32 count = 0;
    layout->GetLineMetrics(nullptr, 0, &count);
    metrics.resize(std::max<UINT32>(count, 1));
    if (FAILED(layout->GetLineMetrics(metrics.data(), UINT32(metrics.size()), &count)) ||
        count == 0) {
      next_ = text_.size();
      break;
    }
    metrics.resize(count);

    // A line's width is the sum of its clusters' advances, its trailing
    // blanks and line break left out.
    UINT32 clusterCount = 0;
    layout->GetClusterMetrics(nullptr, 0, &clusterCount);
    clusters.resize(std::max<UINT32>(clusterCount, 1));
    if (FAILED(layout->GetClusterMetrics(clusters.data(), UINT32(clusters.size()), &clusterCount)))
      clusterCount = 0;
    widths.assign(metrics.size(), 0.0);
    firstCluster.assign(metrics.size() + 1, clusterCount);
    size_t unit = 0, cluster = 0;
    for (size_t i = 0; i < metrics.size(); ++i) {
      const DWRITE_LINE_METRICS& m = metrics[i];
      firstCluster[i] = cluster;
      const size_t visibleEnd = unit + m.length - m.trailingWhitespaceLength;
      while (cluster < clusterCount && unit < visibleEnd) {
        widths[i] += clusters[cluster].width;
        unit += clusters[cluster++].length;
      }
      while (cluster < clusterCount && unit < visibleEnd + m.trailingWhitespaceLength)
        unit += clusters[cluster++].length;
    }

    // Some DirectWrite implementations leave a word longer than the line
    // whole: the lines before it are kept, and the word itself is broken
    // between characters here.
    size_t overflowing = metrics.size();
    if (width_ >= 0) {
      for (size_t i = 0; i < metrics.size() && overflowing == metrics.size(); ++i)
        if (widths[i] > width_ + 0.01) overflowing = i;
    }
    if (overflowing == 0) {
      next_ += BreakLongLine(clusters.data() + firstCluster[0],
                             firstCluster[1] - firstCluster[0], metrics[0],
                             last && metrics.size() == 1);
      continue;
    }

    size_t keep = metrics.size();
    size_t consumed = length;
    if (overflowing < metrics.size()) {
      keep = overflowing;
      consumed = 0;
      for (size_t i = 0; i < keep; ++i) consumed += metrics[i].length;
    } else if (!last && metrics.size() >= 2) {
      // The last line may continue past the chunk: lay it out again with
      // what follows.
      keep = metrics.size() - 1;
      consumed = 0;
      for (size_t i = 0; i < keep; ++i) consumed += metrics[i].length;
    } else if (!last && chunk_ < kMaxChunkUnits) {
      chunk_ *= 2;  // the whole chunk fits one line: try a longer one
      continue;
    } else if (!last) {
      // A line of the longest chunk: a wrapped text breaks here; an
      // unwrapped line shows no more of its paragraph.
      keep = 1;
      consumed = width_ >= 0 ? length : AfterParagraph(next_ + length) - next_;
    }

    const double chunkTop = height_;
    double y = 0;
    for (size_t i = 0; i < keep; ++i) {
      lines_.push_back(LaidLine{chunks_.size(), chunkTop + y, metrics[i].height, widths[i]});
      widest_ = std::max(widest_, widths[i]);
      y += metrics[i].height;
    }
    chunks_.push_back(Chunk{layout, chunkTop, chunkTop + y, next_, length, {}});
    height_ = chunkTop + y;
    next_ += consumed;
  }
  return laid;
}

struct TextCaches {
  TextCache<TextExtent> measured{kMeasureEntries, kMeasureCost};
  TextCache<std::unique_ptr<ChunkedLines>> layouts{kLayoutEntries, kLayoutCost};
};

// Made on first use and deleted by ReleaseDWriteTextCaches: the layouts are
// DirectWrite objects, which must go before the factory, never from a
// static destructor at library unload.
TextCaches* g_caches = nullptr;

TextCaches& Caches() {
  if (g_caches == nullptr) g_caches = new TextCaches;
  return *g_caches;
}

TextCache<TextExtent>& MeasureCache() { return Caches().measured; }

TextCache<std::unique_ptr<ChunkedLines>>& LayoutCache() { return Caches().layouts; }

// Widths and heights in the cache keys, in 1/1024 pixels.
int64_t KeyUnits(double pixels) { return static_cast<int64_t>(std::ceil(pixels * 1024)); }

double LayoutWidth(uint32_t format, double width) {
  if ((format & EXDT_SINGLELINE) || !(width > 0) || width >= kMaxLayoutWidth) return -1;
  return width;
}

double HeightLimit(double height) {
  if (!(height > 0) || height > kMaxLayoutHeight) return kMaxLayoutHeight;
  return height;
}

uint32_t LayoutFormat(uint32_t format) {
  return format & (EXDT_SINGLELINE | EXDT_CENTER | EXDT_RIGHT);
}

struct CachedLines {
  ChunkedLines* lines;
  TextKeyView key;
  uint64_t hash;
};

CachedLines FindOrMakeLines(const DWriteFont& font, std::u16string_view text, double width,
                            uint32_t format) {
  const int32_t widthKey = width < 0 ? -1 : int32_t(KeyUnits(width));
  CachedLines found{nullptr, TextKeyView{font.serial, LayoutFormat(format), widthKey, 0, text}, 0};
  found.hash = HashTextKey(found.key);
  if (auto* cached = LayoutCache().Find(found.key, found.hash)) {
    found.lines = cached->get();
    return found;
  }
  auto lines = std::make_unique<ChunkedLines>(
      font, CleanText(text, (format & EXDT_SINGLELINE) != 0), width, found.key.format);
  const size_t cost = lines->Units() * sizeof(char16_t);
  found.lines = LayoutCache().Insert(found.key, found.hash, std::move(lines), cost)->get();
  return found;
}

void Extend(const CachedLines& cached, double bottom) {
  const size_t laid = cached.lines->ExtendTo(bottom);
  if (laid > 0) LayoutCache().AddCost(cached.key, cached.hash, laid * kLayoutCostPerUnit);
}

}  // namespace

std::u16string InstalledFamilyFor(std::u16string_view requested) {
  // The request may list several families, separated by commas.
  std::u16string first;
  size_t start = 0;
  while (start <= requested.size()) {
    size_t end = requested.find(u',', start);
    if (end == std::u16string_view::npos) end = requested.size();
    std::u16string_view name = requested.substr(start, end - start);
    while (!name.empty() && name.front() == u' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == u' ') name.remove_suffix(1);
    name = name.substr(0, kMaxFamilyUnits);
    if (!name.empty()) {
      if (FamilyInstalled(name)) return std::u16string(name);
      if (first.empty()) first = name;
    }
    start = end + 1;
  }
  for (const char16_t* family : kCjkFamilies)
    if (FamilyInstalled(family)) return family;
  return first;
}

bool CreateDWriteFont(std::u16string_view family, float sizePixels, int32_t style,
                      DWriteFont* font) {
  static uint64_t lastSerial = 0;
  IDWriteFactory* factory = DWriteFactory();
  if (factory == nullptr) return false;
  DWriteFont made;
  made.requested = family;
  made.family = InstalledFamilyFor(family);
  made.sizePixels = sizePixels;
  made.style = style;
  made.underline = (style & kFontUnderline) != 0;
  made.strikeout = (style & kFontStrikeout) != 0;
  // Sizes are pixels: the targets draw at 96 DPI, where a DIP is a pixel.
  if (FAILED(factory->CreateTextFormat(
          Wide(made.family.c_str()), nullptr,
          (style & kFontBold) ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
          (style & kFontItalic) ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
          DWRITE_FONT_STRETCH_NORMAL, sizePixels, L"zh-cn", made.format.Out())))
    return false;
  made.serial = ++lastSerial;
  *font = std::move(made);
  return true;
}

bool ReviveDWriteFont(DWriteFont* font) {
  if (font->format) return true;
  const std::u16string requested = font->requested;
  return CreateDWriteFont(requested, font->sizePixels, font->style, font);
}

TextExtent MeasureDWriteText(const DWriteFont& font, std::u16string_view text, uint32_t format,
                             double maxWidth, double maxHeight) {
  if (text.empty() || !font.format) return {};
  const double width = LayoutWidth(format, maxWidth);
  const double limit = HeightLimit(maxHeight);
  const TextKeyView key{font.serial, format & EXDT_SINGLELINE,
                        width < 0 ? -1 : int32_t(KeyUnits(width)), KeyUnits(limit), text};
  const uint64_t hash = HashTextKey(key);
  if (const TextExtent* size = MeasureCache().Find(key, hash)) return *size;
  const CachedLines cached = FindOrMakeLines(font, text, width, format);
  Extend(cached, limit);
  TextExtent size;
  size.width = std::ceil(cached.lines->Width() - 1e-3);
  size.height = std::ceil(std::min(cached.lines->Height(), limit) - 1e-3);
  if (maxHeight > 0 && size.height > maxHeight) size.height = maxHeight;
  MeasureCache().Insert(key, hash, size, 0);
  return size;
}

void DrawDWriteText(D2DCanvas* canvas, const DWriteFont& font, std::u16string_view text,
                    uint32_t argb, uint32_t format, const Box& box) {
  if (text.empty() || (argb >> 24) == 0 || !font.format) return;
  if (!(box.right > box.left) || !(box.bottom > box.top)) return;
  if (OutsideCanvasClip(*canvas, box, 0)) return;
  const double clipTop = canvas->clip.top - canvas->originY;
  const double clipBottom = canvas->clip.bottom - canvas->originY;
  const double width = LayoutWidth(format, box.right - box.left);
  const CachedLines cached = FindOrMakeLines(font, text, width, format);
  ChunkedLines& lines = *cached.lines;
  const double visibleBottom = std::min<double>(box.bottom, clipBottom);
  Extend(cached, std::min(visibleBottom - box.top, kMaxLayoutHeight));

  // Centred vertically only when the whole text is laid out and fits.
  double y0 = box.top;
  if ((format & EXDT_VCENTER) && lines.Complete() && lines.Height() <= box.bottom - box.top)
    y0 = box.top + (box.bottom - box.top - lines.Height()) / 2;

  ID2D1SolidColorBrush* brush = SolidBrush(canvas->surface, argb);
  if (brush == nullptr) return;
  size_t maskBytes = 0;  // masks made for the cached layout in this draw
  DrawClipped(canvas, [&](ID2D1RenderTarget* target) {
    const float clipLeft = std::max<float>(box.left, canvas->clip.left - canvas->originX);
    const float clipRight = std::min<float>(box.right, canvas->clip.right - canvas->originX);
    const double fromTop = std::max<double>(box.top, clipTop) - y0;
    const double toBottom = visibleBottom - y0;
    const std::vector<LaidLine>& all = lines.Lines();
    auto line = std::partition_point(all.begin(), all.end(), [fromTop](const LaidLine& l) {
      return l.top + l.height <= fromTop;
    });
    // Lines are shown through clips of their own height, from the chunk layout
    // that holds them, consecutive lines of one chunk at one offset together:
    // a chunk's last line, laid out again in the next chunk, never shows twice.
    auto show = [&](size_t chunkIndex, double x, float top, float bottom) {
      if (bottom <= top || clipRight <= clipLeft) return;
      target->PushAxisAlignedClip(D2D1::RectF(clipLeft, top, clipRight, bottom),
                                  D2D1_ANTIALIAS_MODE_ALIASED);
      const Chunk& chunk = lines.Chunks()[chunkIndex];
      double sliceX = 0;
      ComRef<IDWriteTextLayout> slice =
          lines.VisibleSlice(chunkIndex, clipLeft - x, clipRight - x, &sliceX);
      IDWriteTextLayout* layout = slice ? slice.Get() : chunk.layout.Get();
      // A slice is made for this draw only; its mask goes with it.
      TextMask sliceMask;
      TextMask* mask = slice ? &sliceMask : &chunk.mask;
      const size_t bytesBefore = mask->Bytes();
      const D2D1_POINT_2F origin = D2D1::Point2F(float(x + sliceX), float(y0 + chunk.top));
      if (!DrawLayoutMasked(canvas, target, layout, origin.x, origin.y, argb, mask))
        target->DrawTextLayout(origin, layout, brush, D2D1_DRAW_TEXT_OPTIONS_NONE);
      if (!slice && mask->Bytes() > bytesBefore) maskBytes += mask->Bytes() - bytesBefore;
      target->PopAxisAlignedClip();
    };
    const float visibleTop = std::max<float>(box.top, float(clipTop));
    bool open = false;
    size_t runChunk = 0;
    double runX = 0;
    float runTop = 0, runBottom = 0;
    for (; line != all.end() && line->top < toBottom; ++line) {
      double x = box.left;
      const double free = (box.right - box.left) - line->width;
      if (format & EXDT_CENTER) x += free / 2;
      else if (format & EXDT_RIGHT) x += free;
      const float top = std::max<float>(float(y0 + line->top), visibleTop);
      const float bottom = std::min<float>(float(y0 + line->top + line->height), float(visibleBottom));
      if (open && line->chunk == runChunk && x == runX) {
        runBottom = bottom;
        continue;
      }
      if (open) show(runChunk, runX, runTop, runBottom);
      open = true;
      runChunk = line->chunk;
      runX = x;
      runTop = top;
      runBottom = bottom;
    }
    if (open) show(runChunk, runX, runTop, runBottom);
  });
  // The masks live as long as their layout, and count against the same bound.
  if (maskBytes > 0) LayoutCache().AddCost(cached.key, cached.hash, maskBytes);
}

void DrawEllipsizedDWriteText(D2DCanvas* canvas, const DWriteFont& font,
                              std::u16string_view text, uint32_t argb, uint32_t format,
                              const Box& box) {
  if (text.empty() || (argb >> 24) == 0 || !font.format) return;
  if (!(box.right > box.left) || !(box.bottom > box.top)) return;
  if (OutsideCanvasClip(*canvas, box, 0)) return;
  IDWriteFactory* factory = DWriteFactory();
  if (factory == nullptr) return;
  const std::u16string line = CleanText(text.substr(0, kMaxEllipsizedUnits), true);
  ComRef<IDWriteTextLayout> layout;
  if (FAILED(factory->CreateTextLayout(Wide(line.data()), UINT32(line.size()), font.format.Get(),
                                       box.right - box.left, float(kMaxLayoutHeight),
                                       layout.Out())))
    return;
  layout->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  layout->SetTextAlignment((format & EXDT_CENTER)  ? DWRITE_TEXT_ALIGNMENT_CENTER
                           : (format & EXDT_RIGHT) ? DWRITE_TEXT_ALIGNMENT_TRAILING
                                                   : DWRITE_TEXT_ALIGNMENT_LEADING);
  // The line is cut between characters where it overflows, and the
  // ellipsis sign shown in place of what was cut.
  ComRef<IDWriteInlineObject> ellipsis;
  if (SUCCEEDED(factory->CreateEllipsisTrimmingSign(layout.Get(), ellipsis.Out()))) {
    const DWRITE_TRIMMING trimming{DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
    layout->SetTrimming(&trimming, ellipsis.Get());
  }
  const DWRITE_TEXT_RANGE all{0, UINT32(line.size())};
  if (font.underline) layout->SetUnderline(TRUE, all);
  if (font.strikeout) layout->SetStrikethrough(TRUE, all);
  DWRITE_TEXT_METRICS metrics{};
  if (FAILED(layout->GetMetrics(&metrics))) return;
  // Centred on a whole pixel, so that a title's glyphs stay crisp.
  const float y = (format & EXDT_VCENTER)
                      ? box.top + std::floor((box.bottom - box.top - metrics.height) / 2)
                      : box.top;
  ID2D1SolidColorBrush* brush = SolidBrush(canvas->surface, argb);
  if (brush == nullptr) return;
  DrawClipped(canvas, [&](ID2D1RenderTarget* target) {
    target->PushAxisAlignedClip(D2D1::RectF(box.left, box.top, box.right, box.bottom),
                                D2D1_ANTIALIAS_MODE_ALIASED);
    target->DrawTextLayout(D2D1::Point2F(box.left, y), layout.Get(), brush,
                           D2D1_DRAW_TEXT_OPTIONS_NONE);
    target->PopAxisAlignedClip();
  });
}

void ClearDWriteTextCaches() {
  if (g_caches == nullptr) return;
  MeasureCache().Clear();
  LayoutCache().Clear();
}

void ReleaseDWriteTextCaches() {
  delete g_caches;
  g_caches = nullptr;
}

}  // namespace exdui::win32
