// k318draw: a stand-in for the drawing command. It reads k318.dat, draws the ellipse as SVG
// and DXF, and writes the texts it used to k318.ini, where the palette picks them up.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drawcmd/Interpret.h"
#include "drawcmd/Output.h"
#include "os/Clock.h"
#include "os/File.h"
#include "os/Program.h"
#include "store/FeedbackFile.h"
#include "store/ParameterFile.h"

#ifdef _WIN32
#include "os/Text.h"
#endif

namespace {

constexpr char kUsage[] =
    "usage: k318draw [--dir FOLDER] [--scale A:B] [--svg FILE] [--dxf FILE] [--no-feedback]\n"
    "  Reads k318.dat in FOLDER (default: the folder of this program), draws the ellipse\n"
    "  or elliptic arc it describes and writes the texts it used to k318.ini there.\n"
    "  --scale   drawing scale for drawing-size lengths, e.g. 1:50 (default 1:1)\n"
    "  --svg     write the drawing as SVG to FILE\n"
    "  --dxf     write the drawing as DXF (ELLIPSE entities) to FILE\n"
    "  --no-feedback  leave k318.ini alone\n";

// What usually stops a write, said once after the file's name.
constexpr char kWriteHint[] = " (open in another program, or a read-only folder?)\n";

enum Exit { kOk = 0, kBadInput = 1, kUsage_ = 2, kWriteFailed = 3 };

// The replace of the feedback file may meet the palette reading it; it reads for milliseconds.
constexpr os::CommitPolicy kFeedbackCommit{.Tries = 200, .PauseMs = 10, .Flush = true};
// A drawing file is the user's to hold: a refused replace fails at once.
constexpr os::CommitPolicy kDrawingCommit{.Tries = 1, .PauseMs = 0, .Flush = true};

// The folder of this program; "." when the system does not say where it is.
std::string ExeFolder() {
  const std::string path = os::ExecutablePath();
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  char last = dir.back();
  if (last == '/' || last == '\\') return dir + std::string(name);
#ifdef _WIN32
  return dir + "\\" + std::string(name);
#else
  return dir + "/" + std::string(name);
#endif
}

// The palette's reader keeps its defaults for a foreign file; here that must be an error.
bool HeaderMatches(const os::Path& path, std::string& line) {
  os::LineReader in;
  bool ok = in.Open(path) && in.ReadLine(line);
  in.Close();
  std::string_view s = line;
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  return ok && s == Unit2z::kParameterHeader;
}

void Say(const std::string& text) { std::fputs(text.c_str(), stderr); }

// Paths are UTF-8 inside; messages are CP932 like the texts they quote.
std::string Shown(const os::Path& path) {
#ifdef _WIN32
  return os::WideToCp932(os::Utf8ToWide(path));
#else
  return path;
#endif
}

// Opens target's temporary file and fills it; the caller commits once everything is ready.
bool Stage(os::LineWriter& out, const os::Path& target, std::string_view content) {
  if (!out.Create(target)) return false;
  while (!content.empty()) {
    std::size_t nl = content.find('\n');
    std::string_view line = content.substr(0, nl);
    if (!out.WriteLine(line)) return false;
    content.remove_prefix(nl == std::string_view::npos ? content.size() : nl + 1);
  }
  return true;
}

std::string FeedbackText(const Unit2z::ParameterSet& p, double now) {
  std::string out = k318draw::Number(now);
  for (const std::string* t :
       {&p.XRadius, &p.Flatness, &p.YRadius, &p.StartAngle, &p.EndAngle, &p.ArcAngle, &p.Tilt}) {
    out += '\n';
    out += *t;
  }
  return out + '\n';
}

std::string Summary(const k318draw::Figure& f) {
  using k318draw::Number;
  std::string s = "k318draw: X radius " + Number(f.Rx) + " mm, Y radius " + Number(f.Ry) +
                  " mm, tilt " + Number(f.TiltDeg);
  if (f.Full) {
    s += ", full ellipse";
  } else {
    s += ", start " + Number(f.StartDeg) + ", sweep " + Number(f.SweepDeg);
  }
  if (f.Copies > 1) s += ", " + std::to_string(f.Copies) + " concentric";
  return s + "\n";
}

int Run(const std::vector<std::string>& args) {
  std::string dir, svgPath, dxfPath;
  bool dirGiven = false, feedback = true;
  double scale = 1;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    if (a == "--no-feedback") {
      feedback = false;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return kOk;
    } else if ((a == "--dir" || a == "--svg" || a == "--dxf" || a == "--scale") && hasValue) {
      const std::string& v = args[++i];
      if (a == "--dir") {
        dir = v;
        dirGiven = true;
      } else if (a == "--svg") {
        svgPath = v;
      } else if (a == "--dxf") {
        dxfPath = v;
      } else {
        std::optional<double> s = k318draw::ParseScale(v);
        if (!s) {
          Say("k318draw: --scale wants A:B with two positive numbers, such as 1:50, not '" + v +
              "'\n");
          return kUsage_;
        }
        scale = *s;
      }
    } else {
      Say("k318draw: unknown option or missing value: '" + a + "'\n" + kUsage);
      return kUsage_;
    }
  }
  if (!dirGiven) dir = ExeFolder();

  const os::Path datPath = Join(dir, Unit2z::kParameterFileName);
  if (!os::FileExists(datPath)) {
    Say("k318draw: no parameter file " + Shown(datPath) +
        ": start the palette in that folder first, or give --dir FOLDER\n");
    return kBadInput;
  }
  std::string header;
  if (!HeaderMatches(datPath, header)) {
    Say("k318draw: k318.dat line 1: '" + header + "': not the palette's parameter file\n");
    return kBadInput;
  }
  Unit2z::ParameterSet params;
  // The file is the palette's: a reader beside it never deletes it.
  if (!Unit2z::ReadParameters(datPath, params, false)) {
    Say("k318draw: cannot read " + Shown(datPath) + "\n");
    return kBadInput;
  }

  auto result = k318draw::Interpret(params, scale);
  if (auto* e = std::get_if<k318draw::Error>(&result)) {
    Say("k318draw: k318.dat line " + std::to_string(e->LineNumber) + ": '" + e->Text +
        "': " + e->Message + "\n");
    return kBadInput;
  }
  const k318draw::Figure& fig = std::get<k318draw::Figure>(result);

  // Everything is staged before anything is committed, so a failure leaves no partial output.
  struct Job {
    os::Path target;
    std::string content;
    os::CommitPolicy commit;
  };
  std::vector<Job> jobs;
  if (!svgPath.empty()) {
    jobs.push_back(
        {.target = svgPath, .content = k318draw::MakeSvg(fig), .commit = kDrawingCommit});
  }
  if (!dxfPath.empty()) {
    jobs.push_back(
        {.target = dxfPath, .content = k318draw::MakeDxf(fig), .commit = kDrawingCommit});
  }
  if (feedback) {
    jobs.push_back({.target = Join(dir, Unit2z::kFeedbackFileName),
                    .content = FeedbackText(params, os::Now()),
                    .commit = kFeedbackCommit});
  }
  std::vector<std::unique_ptr<os::LineWriter>> writers;
  for (const Job& job : jobs) {
    writers.push_back(std::make_unique<os::LineWriter>());
    if (!Stage(*writers.back(), job.target, job.content)) {
      Say("k318draw: cannot write " + Shown(job.target) + kWriteHint);
      return kWriteFailed;  // the writers abandon their temporary files
    }
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    if (!writers[i]->Commit(jobs[i].commit)) {
      Say("k318draw: cannot write " + Shown(jobs[i].target) + kWriteHint);
      return kWriteFailed;
    }
  }
  std::fputs(Summary(fig).c_str(), stdout);
  return kOk;
}

}  // namespace

// Out of memory ends the run like a failed write: the writers have abandoned their temporary files.
#ifdef _WIN32
int wmain(int argc, wchar_t** argv) try {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(os::WideToUtf8(argv[i]));
  return Run(args);
} catch (...) {
  std::fputs("k318draw: out of memory\n", stderr);
  return kWriteFailed;
}
#else
int main(int argc, char** argv) try {
  return Run(std::vector<std::string>(argv, argv + argc));
} catch (...) {
  std::fputs("k318draw: out of memory\n", stderr);
  return kWriteFailed;
}
#endif
