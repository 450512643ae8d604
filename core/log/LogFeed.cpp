#include "LogFeed.h"

bool LogFeed::Add(const std::string& Text, LogInk Ink) {
  if (Text.empty()) return false;
  store_.Append(Text);
  view_.Write(Text, Ink);
  return true;
}

bool LogFeed::Tool(std::string_view Bytes) { return Add(decoder_.Decode(Bytes), LogInk::Tool); }

void LogFeed::Message(std::string_view Line) {
  Add(decoder_.Flush(), LogInk::Tool);
  Add(std::string(Line) + "\r\n", LogInk::Message);
}

void LogFeed::Clear() {
  decoder_.Flush();
  store_.Clear();
  view_.Clear();
}
