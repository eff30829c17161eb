/*
 * Turns the command-line arguments into an Options value in one pass, left to right, so a repeated
 * option keeps its last value. Number helpers check the text and range of a value as it is read;
 * rules between options wait until the loop is done, so the order of options does not matter to
 * them. Bad input leaves as a UsageError, and no partly filled Options is returned.
 */
#include "app/Options.h"

#include <charconv>
#include <cstdlib>

namespace Ostra::App {

namespace {

// strtod must stop at the end of the text, so "5s" is refused. Empty text needs its own test,
// since there the stop is already the end. Writing the range as !(d >= 0.0) refuses NaN too, and
// the upper bound refuses infinity.
double ParseNumber(const std::string& flag, const std::string& v) {
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  if (v.empty() || *end != '\0' || !(d >= 0.0) || d > 1e9) throw UsageError{flag + " needs a non-negative number, not \"" + v + "\""};
  return d;
}

// Both bounds are inclusive. from_chars skips no spaces and takes no plus sign, and a number too
// large for int comes back as an error instead of wrapping.
int ParseInt(const std::string& flag, const std::string& v, int min, int max) {
  int n = 0;
  auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || p != v.data() + v.size() || n < min || n > max)
    throw UsageError{flag + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) + ", not \"" + v + "\""};
  return n;
}

}  // namespace

std::string UsageText() {
  return "usage: ostra [--headless] [--pack FILE] [--level FILE] [--data-dir DIR] [--script FILE|-]\n"
         "             [--trace FILE|-] [--seconds S] [--seed N] [--screen WxH] [--dpi N]\n"
         "             [--screenshot FILE] [--sandbox NAME] [--autoplay [--levels N] [--random P]] [--stats]\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the value, so the loop's own step then passes it. The next argument is taken
    // whatever it looks like: "--pack --stats" names a pack "--stats".
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError{a + " needs a value"};
      return args[++i];
    };
    // Where the run writes: an empty name would quietly mean "nowhere" (or,
    // for the data folder, the player's own).
    auto place = [&](const char* what) -> const std::string& {
      const std::string& v = value();
      if (v.empty()) throw UsageError{a + " needs " + what + ", not an empty name"};
      return v;
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--pack") o.pack = value();
    else if (a == "--level") o.level = value();
    else if (a == "--data-dir") o.dataDir = place("a folder");
    else if (a == "--script") o.script = value();
    else if (a == "--trace") o.trace = place("a file or -");
    else if (a == "--seconds") o.seconds = ParseNumber(a, value());
    else if (a == "--seed") {
      const std::string& v = value();
      unsigned long long n = 0;
      // Parsing into an unsigned type refuses a minus sign, so "-1" is an error and does not wrap
      // to a huge seed.
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || p != v.data() + v.size()) throw UsageError{"--seed needs a non-negative whole number, not \"" + v + "\""};
      o.seed = n;
    } else if (a == "--screen") {
      const std::string& v = value();
      const auto x = v.find('x');
      if (x == std::string::npos) throw UsageError{"--screen needs WIDTHxHEIGHT, not \"" + v + "\""};
      // Splits at the first x: "1080x1920" gives 1080 and 1920, while "1080x1920x2" fails because
      // "1920x2" is no whole number.
      o.screenWidth = ParseInt(a, v.substr(0, x), 16, 16384);
      o.screenHeight = ParseInt(a, v.substr(x + 1), 16, 16384);
      o.screenGiven = true;
    } else if (a == "--dpi") {
      // 0 would make every distance in inches infinite.
      const std::string& v = value();
      char* end = nullptr;
      const double d = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || !(d >= 1.0) || d > 100000.0)
        throw UsageError{"--dpi needs a density from 1 to 100000 dots per inch, not \"" + v + "\""};
      o.dpi = static_cast<float>(d);
    }
    else if (a == "--screenshot") o.screenshot = place("a file");
    else if (a == "--sandbox") o.sandbox = value();
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--levels") o.autoplayLevels = ParseInt(a, value(), 1, 100000);
    else if (a == "--random") {
      const std::string& v = value();
      o.autoplayRandom = ParseNumber(a, v);
      if (o.autoplayRandom > 1.0) throw UsageError{"--random needs a share from 0 to 1, not \"" + v + "\""};
    }
    else if (a == "--stats") o.stats = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else throw UsageError{"unknown option \"" + a + "\""};
  }
  if (!o.pack.empty() && !o.level.empty()) throw UsageError{"--pack and --level cannot be used together"};
  // Compares with the defaults, so "--random 0" passes without --autoplay.
  if ((o.autoplayLevels > 0 || o.autoplayRandom > 0.0) && !o.autoplay) throw UsageError{"--levels and --random need --autoplay"};
  if (o.headless && !o.screenshot.empty()) throw UsageError{"--screenshot needs a window; drop --headless"};
  return o;
}

}  // namespace Ostra::App
