#include "core/log/LogFeed.h"

namespace tolvane {

bool LogFeed::Add(const std::string& Text, LogInk Ink) {
  if (Text.empty()) return false;
  store_.Append(Text);
  view_.Write(Text, Ink);
  last_ = Text.back();
  return true;
}

bool LogFeed::Tool(std::string_view Bytes) { return Add(decoder_.Decode(Bytes), LogInk::Tool); }

void LogFeed::Message(std::string_view Line) {
  Add(decoder_.Flush(), LogInk::Tool);
  // The store ends the tool's line as the view does (LogView.h).
  if (last_ == '\r')
    store_.Append("\n");
  else if (last_ != '\n')
    store_.Append("\r\n");
  Add(std::string(Line) + "\r\n", LogInk::Message);
}

void LogFeed::Input(std::string_view Line) {
  Add(decoder_.Flush(), LogInk::Tool);
  // A CR the tool left waiting ended its line (LogView.h); after a prompt
  // the input follows on the same line.
  if (last_ == '\r') store_.Append("\n");
  Add(std::string(Line) + "\r\n", LogInk::Input);
}

void LogFeed::Clear() {
  decoder_.Flush();
  last_ = '\n';
  store_.Clear();
  view_.Clear();
}

}  // namespace tolvane
