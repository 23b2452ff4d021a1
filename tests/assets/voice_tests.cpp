// Every voice line as a small listener meets it: understood (a speech recogniser writes down what
// the built line says, and it must match the line's text in voices.tsv), and over before the next
// voice or the scene change that follows it on its screen's clock (voice_windows.tsv).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Line {
  std::string path;     // snd/order/go0.wav
  std::string text;     // what is said, without the speaker mark
  std::string section;  // the heading above it in voices.tsv ("Order counter")
};

// voices.tsv: "path<TAB>text" lines; a comment line right after a blank line starts a section,
// named by its text up to the first ':' or '.'.
std::vector<Line> readVoiceLines() {
  std::ifstream in(TK_TEST_VOICES);
  std::vector<Line> lines;
  std::string section = "voices", row;
  bool afterBlank = true;
  while (std::getline(in, row)) {
    if (row.empty()) {
      afterBlank = true;
      continue;
    }
    if (row[0] == '#') {
      if (afterBlank && row.size() > 2) section = row.substr(2, row.find_first_of(":.") - 2);
      afterBlank = false;
      continue;
    }
    afterBlank = false;
    const std::size_t tab = row.find('\t');
    if (tab == std::string::npos) continue;
    std::string text = row.substr(row.find_first_not_of('\t', tab));
    if (text.rfind("[guest]", 0) == 0) text = text.substr(7);
    lines.push_back({row.substr(0, tab), text, section});
  }
  return lines;
}

std::vector<std::string> words(const std::string& text) {
  std::string plain;
  for (char c : text) plain += std::isalpha(static_cast<unsigned char>(c)) || c == '\'' ? static_cast<char>(std::tolower(c)) : ' ';
  std::istringstream in(plain);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Word edits (insertions, deletions, substitutions) from the wanted words to the heard ones.
int wordErrors(const std::vector<std::string>& want, const std::vector<std::string>& heard) {
  std::vector<int> row(heard.size() + 1);
  for (std::size_t j = 0; j <= heard.size(); ++j) row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= want.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= heard.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (want[i - 1] == heard[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[heard.size()];
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

// What the recogniser hears in a built line: 16 kHz mono, with the lead-in and tail of silence
// that it needs to find the first and last word.
std::string hear(const std::string& file, const std::string& scratch) {
  const std::string input = scratch + ".16k.wav";
  run("sox -R '" + file + "' -D -r 16000 -c 1 -b 16 '" + input + "' pad 0.4 0.4 2>/dev/null");
  std::string said = run("pocketsphinx_continuous -infile '" + input + "' -logfn /dev/null 2>/dev/null");
  while (!said.empty() && (said.back() == '\n' || said.back() == ' ')) said.pop_back();
  return said.substr(said.rfind('\n') == std::string::npos ? 0 : said.rfind('\n') + 1);
}

// The length of a built WAV file in seconds, from its header; -1 when it is not one.
double wavSeconds(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
  auto le32 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24); };
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF") return -1;
  std::uint32_t byteRate = 0;
  for (std::size_t at = 12; at + 8 <= b.size(); at += 8 + le32(at + 4) + (le32(at + 4) & 1)) {
    const std::string id(b.begin() + at, b.begin() + at + 4);
    if (id == "fmt " && at + 20 <= b.size()) byteRate = le32(at + 16);
    if (id == "data" && byteRate > 0) return static_cast<double>(le32(at + 4)) / byteRate;
  }
  return -1;
}

bool haveRecogniser() { return !run("command -v pocketsphinx_continuous").empty(); }

TEST(Voices, ARecogniserWritesDownWhatEveryLineSays) {
  if (!haveRecogniser()) GTEST_SKIP() << "pocketsphinx_continuous is not installed";
  const std::vector<Line> lines = readVoiceLines();
  ASSERT_FALSE(lines.empty());
  const std::filesystem::path scratch = std::filesystem::path(TK_TEST_WORK) / "voices";
  std::filesystem::create_directories(scratch);

  // The lines are heard on every core at once.
  std::vector<std::string> heard(lines.size());
  std::vector<std::thread> workers;
  std::atomic<std::size_t> next{0};
  for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t) {
    workers.emplace_back([&, t] {
      for (std::size_t i; (i = next++) < lines.size();) {
        heard[i] = hear(std::string(TK_TEST_ASSET_ROOT) + "/" + lines[i].path, (scratch / std::to_string(i)).string());
      }
    });
  }
  for (std::thread& w : workers) w.join();

  std::map<std::string, std::pair<int, int>> bySection;  // errors, words
  int errors = 0, total = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> want = words(lines[i].text);
    const int e = wordErrors(want, words(heard[i]));
    const int n = static_cast<int>(want.size());
    errors += e, total += n;
    bySection[lines[i].section].first += e, bySection[lines[i].section].second += n;
    EXPECT_LT(2 * e, n) << lines[i].path << ": \"" << lines[i].text << "\" is heard as \"" << heard[i] << "\"";
    if (e > 0) std::printf("  %-28s %d/%d  \"%s\" heard as \"%s\"\n", lines[i].path.c_str(), e, n, lines[i].text.c_str(), heard[i].c_str());
  }
  for (const auto& [section, counts] : bySection) {
    std::printf("word errors %-48s %5.1f %%  (%d of %d)\n", section.c_str(), 100.0 * counts.first / counts.second,
                counts.first, counts.second);
  }
  std::printf("word errors over all %zu lines: %.1f %% (%d of %d)\n", lines.size(), 100.0 * errors / total, errors, total);
  EXPECT_LE(10 * errors, total) << "more than 10 % of the words are not understood";
}

// voice_windows.tsv: "path<TAB>seconds<TAB>what comes next": the line must be over that many
// seconds after it starts, 0.2 s before the next voice or the scene change.
TEST(Voices, EveryLineEndsBeforeWhatFollowsItOnItsScreensClock) {
  std::ifstream in(TK_TEST_VOICE_WINDOWS);
  ASSERT_TRUE(in) << TK_TEST_VOICE_WINDOWS;
  int checked = 0;
  double tightest = 1e9;
  std::string tightestLine;
  for (std::string row; std::getline(in, row);) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream fields(row);
    std::string path, next;
    double window = 0;
    std::getline(fields, path, '\t');
    fields >> window;
    std::getline(fields >> std::ws, next);
    const double seconds = wavSeconds(std::string(TK_TEST_ASSET_ROOT) + "/" + path);
    ASSERT_GT(seconds, 0) << path << " is not a built WAV file";
    EXPECT_LE(seconds + 0.2, window + 1e-9)
        << path << " lasts " << seconds << " s: it must end 0.2 s before " << next << ", " << window << " s after it starts";
    if (window - seconds < tightest) tightest = window - seconds, tightestLine = path;
    ++checked;
  }
  std::printf("%d lines checked; the tightest, %s, ends %.2f s before what follows it\n", checked, tightestLine.c_str(), tightest);
  EXPECT_GT(checked, 0);
}

}  // namespace
