#include "core/log/LogStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/files/FileRules.h"

namespace tolvane {

namespace {

// A medium in memory that takes at most Room bytes (a disk that fills up).
class SmallMedium : public LogStore::Medium {
 public:
  explicit SmallMedium(std::size_t Room, bool CanEmpty = true) : room_(Room), canEmpty_(CanEmpty) {}
  std::size_t Write(std::string_view Text) override {
    // The inner min keeps the subtraction from wrapping below zero. With room for 100 and 60 bytes
    // held, a write of 50 takes 40 and returns 40, so the caller learns that 10 are left over.
    const std::size_t n = std::min(Text.size(), room_ - std::min(room_, bytes_.size()));
    bytes_.append(Text.substr(0, n));
    return n;
  }
  bool Read(std::uint64_t At, char* Into, std::size_t Count) override {
    if (At + Count > bytes_.size()) return false;
    bytes_.copy(Into, Count, static_cast<std::size_t>(At));
    return true;
  }
  bool Empty() override {
    if (!canEmpty_) return false;
    bytes_.clear();
    return true;
  }

 private:
  std::string bytes_;
  std::size_t room_;
  bool canEmpty_;
};

std::string Copy(const LogStore& Store, std::size_t* Pieces = nullptr) {
  std::string out;
  std::size_t pieces = 0;
  EXPECT_TRUE(Store.CopyTo([&](std::string_view Piece) {
    EXPECT_LE(Piece.size(), LogStore::kCopyPiece);
    out.append(Piece);
    ++pieces;
    return true;
  }));
  if (Pieces) *Pieces = pieces;
  return out;
}

// The text differs along its length, so a lost, repeated or swapped piece shows in a comparison;
// the last number may be cut short.
std::string Numbered(std::size_t Bytes) {
  std::string text;
  for (std::size_t i = 0; text.size() < Bytes; ++i) text += std::to_string(i) + "\n";
  text.resize(Bytes);
  return text;
}

TEST(LogStore, KeepsEveryByteInOrderOnItsMediumOrInMemory) {
  const std::string big = Numbered(3 * LogStore::kCopyPiece + 12345);
  struct Case {
    const char* Name;
    std::unique_ptr<LogStore::Medium> Medium;
    bool OnFileAtEnd;
  };
  // Not const, as each medium is moved into its store. The last one fills up inside the big part:
  // 8 bytes come before it, leaving room for kCopyPiece - 1 of its bytes.
  Case cases[] = {
      {"memory", nullptr, false},
      {"medium", std::make_unique<SmallMedium>(std::size_t(1) << 30), true},
      {"medium filling up", std::make_unique<SmallMedium>(LogStore::kCopyPiece + 7), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LogStore store(std::move(c.Medium));
    std::string all;
    for (const std::string& part :
         {std::string("first\r\n"), std::string(1, '\0'), big, std::string("12:00 complete.\r\n")}) {
      store.Append(part);
      all += part;
    }
    EXPECT_EQ(store.Size(), all.size());
    EXPECT_EQ(store.OnFile(), c.OnFileAtEnd);
    std::size_t pieces = 0;
    EXPECT_EQ(Copy(store, &pieces), all);
    // More than three full pieces were stored and none may exceed kCopyPiece, so at least four are
    // needed.
    EXPECT_GE(pieces, 4u);
  }
}

TEST(LogStore, ClearDropsEverythingAndAFileThatCannotBeEmptiedIsGivenUp) {
  for (bool canEmpty : {true, false}) {
    SCOPED_TRACE(canEmpty);
    LogStore store(std::make_unique<SmallMedium>(100, canEmpty));
    store.Append(Numbered(150));  // 50 bytes in memory
    store.Clear();
    EXPECT_EQ(store.Size(), 0u);
    EXPECT_EQ(Copy(store), "");
    store.Append("after");
    EXPECT_EQ(store.OnFile(), canEmpty);
    EXPECT_EQ(Copy(store), "after");
  }
}

TEST(LogStore, CopyStopsWhenTheSinkFails) {
  LogStore store;
  store.Append(Numbered(3 * LogStore::kCopyPiece));
  int calls = 0;
  // The sink accepts the first piece and refuses the second; the third must not be offered.
  EXPECT_FALSE(store.CopyTo([&](std::string_view) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

TEST(SavedLogName, DateAndTimeAsAFileNameCanHoldThem) {
  EXPECT_EQ(SavedLogName(2026, 12, 24, 23, 5, 9), "Tolvane 2026-12-24 23-05-09.log");
  EXPECT_EQ(SavedLogName(2027, 1, 2, 0, 0, 0), "Tolvane 2027-01-02 00-00-00.log");
  const std::string name = SavedLogName(2026, 7, 8, 14, 30, 59);
  EXPECT_EQ(name.find_first_of("\\/:*?\"<>|"), std::string::npos) << name;
  // Never one of the file list's scripts.
  EXPECT_FALSE(MatchesPattern(name, "*.txt"));
  EXPECT_FALSE(MatchesPattern(name, "*.qb"));
}

}  // namespace

}  // namespace tolvane
