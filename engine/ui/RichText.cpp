/*
 * Splits marked-up text into runs in a single pass. Plain characters gather in a pending piece,
 * which is flushed as a run whenever the style changes or a sprite or line break interrupts it.
 * Sizes and colours sit on separate stacks, so their tags may overlap without nesting properly.
 */
#include "engine/ui/RichText.h"

#include <charconv>
#include <optional>

#include "engine/core/Number.h"

namespace Engine {

namespace {

std::optional<float> Number(std::string_view s) {
  float v = 0.0f;
  const char* end = nullptr;
  // The number must fill the whole string, so "12px" is refused and its tag stays visible.
  if (!Engine::ParseFloat(s.data(), s.data() + s.size(), v, &end) || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<glm::vec4> HexColor(std::string_view s) {
  if (s.empty() || s[0] != '#' || (s.size() != 7 && s.size() != 9)) return std::nullopt;
  glm::vec4 c(1.0f);
  // Seven characters fill red, green and blue and leave alpha at 1; nine also set alpha. "#FF8000"
  // gives 1, 0.502, 0.
  for (size_t i = 0; i * 2 + 1 < s.size(); ++i) {
    unsigned v = 0;
    auto [p, ec] = std::from_chars(s.data() + 1 + i * 2, s.data() + 3 + i * 2, v, 16);
    // Parsing "1G" succeeds after one digit, so the end pointer is checked too.
    if (ec != std::errc() || p != s.data() + 3 + i * 2) return std::nullopt;
    c[static_cast<int>(i)] = static_cast<float>(v) / 255.0f;
  }
  return c;
}

}  // namespace

void ParseRichText(std::string_view text, float baseSize, const glm::vec4& baseColor, bool rich,
                   std::vector<RichRun>& out) {
  out.clear();
  // The tag stacks and the pending piece keep their room from text to text,
  // so a label that changes during play does not allocate for them.
  thread_local std::vector<float> sizes;
  thread_local std::vector<glm::vec4> colors;
  thread_local std::string pending;
  // The base entries are never popped, which keeps back() valid throughout.
  sizes.assign(1, baseSize);
  colors.assign(1, baseColor);
  pending.clear();
  // Has to run before a stack changes, as the pending text takes the style on top at that moment.
  auto flush = [&] {
    if (pending.empty()) return;
    out.push_back({RichRun::Kind::Text, pending, sizes.back(), colors.back(), -1});
    pending.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const char ch = text[i];
    if (ch == '\n') {
      flush();
      out.push_back({RichRun::Kind::LineBreak, {}, sizes.back(), colors.back(), -1});
      ++i;
      continue;
    }
    if (rich && ch == '<') {
      const size_t close = text.find('>', i + 1);
      if (close != std::string_view::npos) {
        const std::string_view tag = text.substr(i + 1, close - i - 1);
        bool ok = false;
        if (tag == "/size") {
          // A closing tag without an opening one is swallowed and changes nothing.
          if (sizes.size() > 1) {
            flush();
            sizes.pop_back();
          }
          ok = true;
        } else if (tag == "/color") {
          if (colors.size() > 1) {
            flush();
            colors.pop_back();
          }
          ok = true;
        } else if (tag.starts_with("size=")) {
          std::string_view v = tag.substr(5);
          std::optional<float> n;
          float size = 0.0f;
          if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
            // Signed and percent sizes build on the current size, not the base: from 20, "+10"
            // gives 30, and "50%" inside it gives 15.
            if ((n = Number(v.substr(1)))) size = sizes.back() + (v[0] == '+' ? *n : -*n);
          } else if (!v.empty() && v.back() == '%') {
            if ((n = Number(v.substr(0, v.size() - 1)))) size = sizes.back() * *n / 100.0f;
          } else if ((n = Number(v))) {
            size = *n;
          }
          if (n) {
            flush();
            // Keeps the size at 1 or more: from 20, "-30" would give -10.
            sizes.push_back(std::max(size, 1.0f));
            ok = true;
          }
        } else if (tag.starts_with("color=")) {
          if (auto c = HexColor(tag.substr(6))) {
            flush();
            colors.push_back(*c);
            ok = true;
          }
        } else if (tag.starts_with("sprite=")) {
          if (auto n = Number(tag.substr(7)); n && *n >= 0) {
            flush();
            out.push_back({RichRun::Kind::Sprite, {}, sizes.back(), colors.back(), static_cast<int>(*n)});
            ok = true;
          }
        }
        if (ok) {
          i = close + 1;
          continue;
        }
      }
    }
    // For a refused tag only the '<' is taken here and scanning goes on right after it, so in
    // "<b<size=20>" the inner tag still works.
    pending += ch;
    ++i;
  }
  flush();
}

}  // namespace Engine
