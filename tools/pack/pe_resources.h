#pragma once
// The resource tree of a PE image (the resource data directory: types, then
// names, then languages, then the data), read whole, changed and written
// back. `pack` uses it to put the operator's icon in place of the
// launcher's; `list` and the tests read the icon back with it.
//
// Where the tree goes: into its own section when that section is the
// image's last (the tree is then rewritten there, grown or shrunk), else into
// a new last section, and the data directory is pointed at it. The linker's
// ".rsrc" is usually followed by ".reloc", which the code's addresses do not
// allow to move, so the first branding appends a new ".rsrc" and renames the
// old one ".oldrsrc" (its tree stays behind, unreferenced: tools that find
// resources by the section's name, objdump among them, see the new one);
// every later branding rewrites the new one in place.

#include <cstdint>
#include <string>
#include <vector>

#include "icon_images.h"

constexpr char kResourceSectionName[] = ".rsrc";
constexpr char kReplacedResourceSectionName[] = ".oldrsrc";  // 8 bytes, the most a name has
constexpr uint16_t kResourceTypeIcon = 3;                    // RT_ICON
constexpr uint16_t kResourceTypeGroupIcon = 14;              // RT_GROUP_ICON

// A name of a directory entry: a number, or a UTF-16 string.
struct ResourceName {
  bool isString = false;
  uint16_t id = 0;
  std::u16string text;
};

struct ResourceNode {
  ResourceName name;  // unused at the root
  // A directory's own header fields, kept as they were.
  uint32_t characteristics = 0;
  uint32_t timeDateStamp = 0;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
  std::vector<ResourceNode> children;
  // A language entry (the third level) holds data instead of children.
  bool isData = false;
  std::vector<uint8_t> data;
  uint32_t codePage = 0;
};

// The image's resource tree; an empty root when it has none. False with
// why when the directory is damaged (offsets out of the image, data outside
// every section, data where a directory belongs, a tree too large).
bool ReadResourceTree(const std::vector<uint8_t>& image, ResourceNode& root, std::string& why);

// The tree as a resource section that starts at sectionRva: directories,
// then name strings, then data entries, then the data (8-byte aligned).
std::vector<uint8_t> WriteResourceTree(const ResourceNode& root, uint32_t sectionRva);

// Puts tree in image (a PE image without anything appended) as described
// above: the resource directory then holds tree. False with why when the
// headers have no room for it.
bool PlaceResourceTree(std::vector<uint8_t>& image, const ResourceNode& tree, std::string& why);

// Replaces every RT_ICON and RT_GROUP_ICON of image (a PE image without
// anything appended) by the pictures, grouped as RT_GROUP_ICON groupId, in
// the language of the group it replaces (neutral when there was none).
// False with why when the image cannot take it (damaged tree, no room for
// another section header).
bool ReplaceIconResources(std::vector<uint8_t>& image, const std::vector<IconPicture>& pictures,
                          uint16_t groupId, std::string& why);

// One picture of an icon group as the image carries it.
struct IconGroupPicture {
  int width = 0;  // 256 for the 0 the directory writes
  int height = 0;
  int bitCount = 0;
  uint16_t iconId = 0;
  std::vector<uint8_t> bytes;  // the RT_ICON data, empty when it is missing
};
// The pictures of RT_GROUP_ICON groupId (any language). False when there is
// no such group or it is damaged.
bool ReadIconGroup(const ResourceNode& root, uint16_t groupId, std::vector<IconGroupPicture>& pictures);

// True when image has a section named kReplacedResourceSectionName: an
// earlier pack wrote the operator's icon into it.
bool ResourcesAreBranded(const std::vector<uint8_t>& image);
