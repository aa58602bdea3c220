/*
 * Turns '/'-separated resource paths into file paths under one root folder. The root sits in a
 * function-local static that root() fills at the first request and set_root() overwrites; nothing
 * here locks it. resolve() appends a path to that root and refuses any "..", while join() works on
 * text alone and settles the ".." parts itself, so what it returns holds none for resolve() to
 * refuse.
 */
#include "shared/data/resource_paths.hpp"

#include <system_error>
#include <vector>

#include "platform/resource_dir.hpp"

namespace kasdor {

namespace {

std::filesystem::path& root_storage() {
  static std::filesystem::path root;
  return root;
}

std::filesystem::path discover_root() {
  if (auto found = ResourceDir::find_for_process())
    return *found;
  // Nothing found: relative to the working folder, where the missing maps are reported.
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : cwd;
}

// Splits on '/', drops "." and empty parts, resolves ".."; nothing if ".." would leave the root.
std::optional<std::vector<std::string>> normalise(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t i = 0;
  // The bound is <= so that a path ending in '/' finishes on one empty part, which starts at
  // size(), the last position substr() accepts.
  while (i <= path.size()) {
    const std::size_t j = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      // For "a/../.." the first ".." removes "a" and the second finds nothing left to remove.
      if (parts.empty())
        return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  return parts;
}

} // namespace

const std::filesystem::path& ResourcePaths::root() {
  // An empty path means "not looked up yet", so passing one to set_root() makes the next call
  // search again.
  if (root_storage().empty())
    root_storage() = discover_root();
  return root_storage();
}

void ResourcePaths::set_root(std::filesystem::path root) { root_storage() = std::move(root); }

std::optional<std::filesystem::path> ResourcePaths::resolve(std::string_view resource_path) {
  if (resource_path.empty() || resource_path.front() == '/' ||
      resource_path.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  std::filesystem::path out = root();
  for (std::size_t i = 0; i <= resource_path.size();) {
    const std::size_t j = std::min(resource_path.find('/', i), resource_path.size());
    const std::string_view part = resource_path.substr(i, j - i);
    if (part == "..")
      return std::nullopt;
    if (!part.empty() && part != ".")
      out /= std::string(part);
    i = j + 1;
  }
  return out;
}

std::optional<std::string> ResourcePaths::join(std::string_view base_dir,
                                               std::string_view relative) {
  if (!relative.empty() && relative.front() == '/')
    return std::nullopt;
  std::string combined(base_dir);
  if (!combined.empty())
    combined += '/';
  combined += relative;
  auto parts = normalise(combined);
  // "maps" joined with ".." comes back to the root itself, which is no resource, so it is refused
  // like a path that climbs out.
  if (!parts || parts->empty())
    return std::nullopt;
  std::string out;
  for (const std::string& p : *parts) {
    if (!out.empty())
      out += '/';
    out += p;
  }
  return out;
}

std::string ResourcePaths::dir_of(std::string_view resource_path) {
  const std::size_t slash = resource_path.rfind('/');
  return slash == std::string_view::npos ? std::string()
                                         : std::string(resource_path.substr(0, slash));
}

} // namespace kasdor
