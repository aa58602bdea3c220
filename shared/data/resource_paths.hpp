#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kasdor {

// Resource paths ("maps/overworld/overworld.tmj") name the program's own data files: the maps
// and assets folders under one resource root. They are '/'-separated, relative and never
// climb out of the root.
class ResourcePaths {
public:
  // Found at first use by ResourceDir (option aside); the working folder when nothing is found.
  static const std::filesystem::path& root();
  static void set_root(std::filesystem::path root);

  // The file a resource path names, or nothing for an absolute path or one with "..".
  static std::optional<std::filesystem::path> resolve(std::string_view resource_path);
  // Joins a path relative to a resource folder ("maps/overworld" + "../../assets/x.png") into
  // a normalised resource path; nothing when it would leave the root.
  static std::optional<std::string> join(std::string_view base_dir, std::string_view relative);
  static std::string dir_of(std::string_view resource_path);
};

} // namespace kasdor
