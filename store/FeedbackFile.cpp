#include "store/FeedbackFile.h"

#include "rules/MyFunc.h"

namespace Unit2z {

bool ReadFeedback(const os::Path& path, std::optional<os::FileMark>& fileAge,
                  FeedbackRecord& record) {
  record = FeedbackRecord{};
  std::optional<os::FileMark> mark = os::GetFileMark(path);
  if (!mark || mark == fileAge) return false;
  os::LineReader in;
  if (!in.Open(path)) return false;
  std::string line;
  bool ok = in.ReadLine(line);
  record.TimeStamp = MyFunc::TextToReal(line);
  for (std::string* text : {&record.XRadius, &record.Flatness, &record.YRadius, &record.StartAngle,
                            &record.EndAngle, &record.ArcAngle, &record.Tilt}) {
    ok = ok && in.ReadLine(*text);
  }
  ok = in.Close() && ok;
  // A file that changed while it was read may be half written: read it again next time.
  if (!ok || os::GetFileMark(path) != mark) return false;
  fileAge = mark;
  return true;
}

}  // namespace Unit2z
