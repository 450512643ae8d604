// SmartBuffer against a plain model that follows the buffer's rules step by
// step (a storage string that grows by 1000 spaces at a time, content at its
// front, moved down after every take, a line flag set by appends, rescanned
// after takes from the front and searched backwards after takes from the
// end). Long random sequences of every
// operation, from fixed random starts; every result and property is
// compared after each step.
#include "pipe/text_buffer/SmartBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

namespace tolvane {

namespace {

class ModelBuffer {
 public:
  ModelBuffer() { Flush(); }

  void Append(const std::string& text) {
    const int32_t n = static_cast<int32_t>(text.size());
    if (n == 0) return;
    while (length_ + n > static_cast<int32_t>(storage_.size())) storage_ += std::string(1000, ' ');
    storage_.replace(static_cast<size_t>(length_), text.size(), text);
    length_ += n;
    if (text.find('\r') != std::string::npos) line_ = true;
  }

  int32_t Backspace(int32_t spaces) {
    if (spaces > length_) spaces = length_;
    if (spaces > 0) {
      length_ -= spaces;
      line_ = length_ > 0 && storage_.rfind('\r', static_cast<size_t>(length_ - 1)) != std::string::npos;
    }
    return spaces;
  }

  void DeleteData(int32_t maxLen) {
    if (maxLen > 0) Consume(std::min(maxLen, length_));
  }

  void Flush() {
    if (storage_.size() > 10000) storage_ = std::string(10000, ' ');
    length_ = 0;
    line_ = false;
  }

  std::string GetData(int32_t maxLen) {
    if (maxLen < 0) {
      std::string all = Content();
      Flush();
      return all;
    }
    const int32_t n = std::min(maxLen, length_);
    std::string front = storage_.substr(0, static_cast<size_t>(n));
    Consume(n);
    return front;
  }

  std::string GetLine() {
    if (!line_) return "";
    if (storage_[0] == '\n') Consume(1);
    const size_t p = Content().find('\r') + 1;
    std::string line = storage_.substr(0, p - 1);
    Consume(static_cast<int32_t>(p));
    if (length_ > 0 && storage_[0] == '\n') Consume(1);
    return line;
  }

  std::string Content() const { return storage_.substr(0, static_cast<size_t>(length_)); }
  int32_t Length() const { return length_; }
  int32_t Capacity() const { return static_cast<int32_t>(storage_.size()); }
  bool HasLine() const { return line_; }

 private:
  void Consume(int32_t n) {
    const std::string rest = storage_.substr(static_cast<size_t>(n), static_cast<size_t>(length_ - n));
    length_ = static_cast<int32_t>(rest.size());
    storage_.replace(0, rest.size(), rest);
    line_ = rest.find('\r') != std::string::npos;
  }

  std::string storage_;
  int32_t length_ = 0;
  bool line_ = false;
};

// Runs of operations favour filling, draining or queueing in turn, so the
// buffer both grows past the trim size and empties, and takes from the front
// interleave with appends.
enum class Mood { Fill, Drain, Queue };

class Sequence {
 public:
  explicit Sequence(uint32_t start) : random_(start) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  std::string Text() {
    const int r = Below(100);
    const int n = r < 5 ? 0 : r < 75 ? Between(1, 12) : r < 95 ? Between(13, 300) : Between(301, 4000);
    // Line ends of varying density: sometimes none, sometimes mostly CRs and LFs.
    const int crOdds = Below(4) == 0 ? 0 : Between(1, 40);
    std::string text(static_cast<size_t>(n), 'a');
    for (char& c : text) {
      const int k = Below(100);
      c = k < crOdds ? '\r' : k < crOdds + 8 ? '\n' : static_cast<char>('a' + Below(3));
    }
    return text;
  }

  // A count around the current length, including out-of-range values.
  int32_t Count(int32_t length) {
    const int r = Below(10);
    if (r == 0) return Between(-5, 0);
    if (r == 1) return length + Between(0, 5);
    if (r < 5) return Between(1, 6);
    return Between(1, std::max(1, length));
  }

  std::mt19937 random_;
};

void Check(const SmartBuffer& buffer, const ModelBuffer& model) {
  std::string content;
  buffer.PeekBuffer(content);
  ASSERT_EQ(content, model.Content());
  ASSERT_EQ(buffer.Length(), model.Length());
  ASSERT_EQ(buffer.Capacity(), model.Capacity());
  ASSERT_EQ(buffer.HasLine(), model.HasLine());
}

class SmartBufferModel : public ::testing::TestWithParam<uint32_t> {};

TEST_P(SmartBufferModel, RandomSequencesMatchTheModel) {
  Sequence seq(GetParam());
  SmartBuffer buffer;
  ModelBuffer model;
  Mood mood = Mood::Fill;
  for (int step = 0; step < 25000; ++step) {
    if (step % 400 == 0) mood = static_cast<Mood>(seq.Below(3));
    const int appendOdds = mood == Mood::Fill ? 60 : mood == Mood::Queue ? 40 : 15;
    int r = seq.Below(100);
    std::string what;
    if (r < appendOdds) {
      std::string text = seq.Text();
      what = "Append(" + std::to_string(text.size()) + ")";
      buffer.Append(text);
      model.Append(text);
    } else {
      r = seq.Below(100);
      if (r < 10) {
        // Everything now and then (the read buffer's way), else a bounded piece.
        const int32_t n = seq.Below(3) == 0 ? seq.Between(-3, -1) : seq.Count(model.Length());
        what = "GetData(" + std::to_string(n) + ")";
        ASSERT_EQ(buffer.GetData(n), model.GetData(n)) << "step " << step;
      } else if (r < 30) {
        what = "GetLine";
        ASSERT_EQ(buffer.GetLine(), model.GetLine()) << "step " << step;
      } else if (r < 55) {
        const int32_t n = seq.Count(model.Length());
        what = "DeleteData(" + std::to_string(n) + ")";
        buffer.DeleteData(n);
        model.DeleteData(n);
      } else if (r < 65) {
        const int32_t n = seq.Count(model.Length());
        what = "Backspace(" + std::to_string(n) + ")";
        ASSERT_EQ(buffer.Backspace(n), model.Backspace(n)) << "step " << step;
      } else if (r < 95) {
        const int32_t n = seq.Below(10) == 0 ? seq.Between(-3, 0) : seq.Count(model.Length());
        what = "PeekData(" + std::to_string(n) + ")";
        std::string a = "old";
        buffer.PeekData(a, n);
        ASSERT_EQ(a, model.Content().substr(0, static_cast<size_t>(std::max(n, 0)))) << "step " << step;
      } else {
        what = "Flush";
        buffer.Flush();
        model.Flush();
      }
    }
    SCOPED_TRACE("step " + std::to_string(step) + " " + what);
    Check(buffer, model);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(FixedStarts, SmartBufferModel,
                         ::testing::Values(1u, 7u, 42u, 1234u, 65537u, 2024u, 99991u, 314159u));

}  // namespace

}  // namespace tolvane
