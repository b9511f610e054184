// The user's exclusion list: folders, files and masks that no category, script or community rule
// finds or removes. Pure: no Windows header.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tnx {

class TMask;

// The list is stored as the folder list is: a delimited list, separator "|", a field with a
// blank or a "|" in double quotes. Each field is one of:
//   a folder or file path ("C:\Projects\", "C:\notes.txt", "D:\Keep"): that object and
//     everything in it;
//   a path with "*", "?" or "[set]" ("C:\Users\*\Thesis\", "D:\*.bak"): every object whose path,
//     or the path of a folder it lies in, the mask matches;
//   a mask without a backslash ("*.xlsx", "node_modules"): every object whose name, or the
//     name of a folder it lies in, the mask matches.
// "/" counts as "\"; letters A to Z compare without regard to case. A field whose mask cannot
// be read (an unclosed "[") stands for itself, literally.
class TUserExclusions {
 public:
  TUserExclusions();
  explicit TUserExclusions(const std::string& delimited);
  ~TUserExclusions();
  TUserExclusions(TUserExclusions&&) noexcept;
  TUserExclusions& operator=(TUserExclusions&&) noexcept;

  bool Empty() const { return paths_.empty() && pathMasks_.empty() && nameMasks_.empty(); }
  // Whether the object at the full path `path` (a folder with or without its backslash) is
  // excluded; `field` gets the field of the list that excludes it.
  bool IsExcluded(const std::string& path, std::string* field = nullptr) const;

 private:
  struct TEntry {
    std::string field;                 // as the user wrote it
    std::string text;                  // lower-cased, "\" for "/", no trailing backslash
    std::shared_ptr<const TMask> mask;  // for masks
  };
  std::vector<TEntry> paths_, pathMasks_, nameMasks_;
};

}  // namespace tnx
