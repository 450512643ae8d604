// A name field whose text follows another's while the user leaves it alone.
// Portable: no Windows header.
//
// The Decompile page's "txt file name" (txtNameField) follows its "qb file name"
// (qbNameField): a pick fills both for one script, and a user who then types
// another script's name into qbNameField means that script's text file too. So
// while txtNameField still holds what the pick or the previous typing put there, it
// takes along every change of qbNameField: the script qbNameField names (NameAsTyped),
// as the text that names its text file (FieldTextFor): "level2" gives
// "level2", "level2.qb" gives "level2", "a.txt" (the script a.txt.qb) gives
// "a.txt.txt". Once the user has changed txtNameField itself it is theirs, until
// the next pick.
#pragma once

#include <optional>
#include <string>

namespace tolvane {

class FollowingField {
 public:
  // LeadExtension: the job's extension of the leading field's name (".qb"),
  // Extension: that of this field (".txt").
  FollowingField(std::string LeadExtension, std::string Extension);

  // A pick is about to fill both fields: this one follows again.
  void Picked();
  // The leading field now reads Lead: what this field is to show, or nothing
  // when it is the user's.
  std::optional<std::string> LeadChanged(const std::string& Lead);
  // This field now reads Text: what LeadChanged gave it, or the user's typing.
  void Changed(const std::string& Text);

  bool Following() const { return following_; }

 private:
  std::string leadExtension_;
  std::string extension_;
  std::string put_;  // what this field was last given; both fields start empty
  bool following_ = true;
};

}  // namespace tolvane
