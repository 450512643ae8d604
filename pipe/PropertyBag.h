// PropertyBag: the saved design-time properties a host hands a control, as
// named 32-bit values. A control reads each with its default when it is
// created and writes each with the same default when the host saves its
// design; a value equal to its default is not stored (one stored earlier is
// dropped), so a control that saved nothing follows the default as it is
// now. A host backs a bag by anything of its own (a settings key, a file of
// its design) by giving the three storage calls; MemoryPropertyBag keeps
// them in memory (a test host, or a host that saves them itself).
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tolvane {

class PropertyBag {
 public:
  virtual ~PropertyBag() = default;

  // The value saved under Name, or Default when none is.
  int32_t ReadProperty(const std::string& Name, int32_t Default) const {
    int32_t value = Default;
    return Load(Name, value) ? value : Default;
  }
  // Saves Value under Name; a Value equal to Default is not stored.
  void WriteProperty(const std::string& Name, int32_t Value, int32_t Default) {
    if (Value == Default)
      Remove(Name);
    else
      Store(Name, Value);
  }

 protected:
  // Whether a value is stored under Name, and that value.
  virtual bool Load(const std::string& Name, int32_t& Value) const = 0;
  virtual void Store(const std::string& Name, int32_t Value) = 0;
  // Forgets Name's value, if one is stored.
  virtual void Remove(const std::string& Name) = 0;
};

class MemoryPropertyBag final : public PropertyBag {
 public:
  // Whether a value is stored under Name.
  bool Holds(const std::string& Name) const { return values_.count(Name) != 0; }

 protected:
  bool Load(const std::string& Name, int32_t& Value) const override {
    const auto found = values_.find(Name);
    if (found == values_.end()) return false;
    Value = found->second;
    return true;
  }
  void Store(const std::string& Name, int32_t Value) override { values_[Name] = Value; }
  void Remove(const std::string& Name) override { values_.erase(Name); }

 private:
  std::map<std::string, int32_t> values_;
};

}  // namespace tolvane
