#include "core/jobs/fields/FollowingField.h"

#include <utility>

#include "core/jobs/fields/NameField.h"

namespace tolvane {

FollowingField::FollowingField(std::string LeadExtension, std::string Extension)
    : leadExtension_(std::move(LeadExtension)), extension_(std::move(Extension)) {}

void FollowingField::Picked() { following_ = true; }

std::optional<std::string> FollowingField::LeadChanged(const std::string& Lead) {
  if (!following_) return std::nullopt;
  put_ = FieldTextFrom(Lead, leadExtension_, extension_);
  return put_;
}

// The window tells every change of the field, its own setting of the text
// included; only a text other than the one it was given is the user's.
void FollowingField::Changed(const std::string& Text) {
  if (Text != put_) following_ = false;
}

}  // namespace tolvane
