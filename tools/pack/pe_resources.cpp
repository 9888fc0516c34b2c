#include "pe_resources.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }
void Write16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Write32(uint8_t* p, uint32_t v) {
  Write16(p, v);
  Write16(p + 2, v >> 16);
}

constexpr uint32_t kResourceDirectory = 2;
constexpr uint32_t kHighBit = 0x80000000u;
constexpr uint32_t kSectionHeaderSize = 40;
// IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ, as linkers mark .rsrc.
constexpr uint32_t kResourceSectionFlags = 0x40000040u;
// No launcher has more than a few dozen resources; these bound what a
// damaged or hostile tree (entries sharing subdirectories or data) costs.
constexpr size_t kMaxNodes = 65536;
constexpr uint64_t kMaxDataBytes = 64ull << 20;

struct Section {
  uint64_t header = 0;  // file offset of its section header
  char name[9] = {};
  uint32_t virtualSize = 0, va = 0, rawSize = 0, rawPointer = 0, characteristics = 0;
};

// The header fields of an image that placing a resource section touches.
struct PeView {
  uint64_t fileHeader = 0;  // COFF file header
  uint64_t optional = 0;
  uint64_t table = 0;  // section table
  uint32_t sectionAlignment = 0, fileAlignment = 0, sizeOfHeaders = 0;
  uint64_t directory = 0;  // file offset of the resource directory entry, 0 when there is none
  std::vector<Section> sections;
};

bool PowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }
uint64_t AlignUp(uint64_t v, uint32_t alignment) { return (v + alignment - 1) / alignment * alignment; }

bool ReadView(const std::vector<uint8_t>& image, PeView& view, std::string& why) {
  const uint8_t* data = image.data();
  const size_t size = image.size();
  view = PeView{};
  why = "not a PE image";
  if (size < 64 || data[0] != 'M' || data[1] != 'Z') return false;
  const uint64_t nt = Read32(data + 0x3C);
  if (nt + 24 + 2 > size || Read32(data + nt) != 0x00004550) return false;
  view.fileHeader = nt + 4;
  const uint32_t count = Read16(data + view.fileHeader + 2);
  const uint32_t optionalSize = Read16(data + view.fileHeader + 16);
  view.optional = nt + 24;
  const uint32_t magic = Read16(data + view.optional);
  if (magic != 0x10b && magic != 0x20b) return false;
  const uint64_t countField = magic == 0x20b ? 108 : 92;
  view.table = view.optional + optionalSize;
  if (optionalSize < countField + 4 || view.table + uint64_t(kSectionHeaderSize) * count > size) {
    why = "the headers run past the end of the file";
    return false;
  }
  view.sectionAlignment = Read32(data + view.optional + 32);
  view.fileAlignment = Read32(data + view.optional + 36);
  view.sizeOfHeaders = Read32(data + view.optional + 60);
  if (!PowerOfTwo(view.sectionAlignment) || !PowerOfTwo(view.fileAlignment)) {
    why = "its section or file alignment is no power of two (damaged headers?)";
    return false;
  }
  const uint64_t entry = view.optional + countField + 4 + 8ull * kResourceDirectory;
  if (Read32(data + view.optional + countField) > kResourceDirectory && entry + 8 <= view.table)
    view.directory = entry;
  for (uint32_t i = 0; i < count; ++i) {
    Section s;
    s.header = view.table + uint64_t(kSectionHeaderSize) * i;
    memcpy(s.name, data + s.header, 8);
    s.virtualSize = Read32(data + s.header + 8);
    s.va = Read32(data + s.header + 12);
    s.rawSize = Read32(data + s.header + 16);
    s.rawPointer = Read32(data + s.header + 20);
    s.characteristics = Read32(data + s.header + 36);
    view.sections.push_back(s);
  }
  return true;
}

// The section whose raw data holds [rva, rva + length); null when none does.
const Section* SectionHolding(const PeView& view, uint64_t rva, uint64_t length) {
  for (const Section& s : view.sections)
    if (rva >= s.va && rva - s.va + length <= s.rawSize) return &s;
  return nullptr;
}

class TreeReader {
 public:
  TreeReader(const std::vector<uint8_t>& image, const PeView& view, uint64_t base, uint64_t limit)
      : m_image(image), m_view(view), m_base(base), m_limit(limit) {}

  bool ReadDirectory(uint32_t offset, int depth, ResourceNode& node, std::string& why) {
    const uint64_t at = m_base + offset;
    if (at + 16 > m_limit) return Fail("a directory lies outside its section", why);
    const uint8_t* p = m_image.data() + at;
    node.characteristics = Read32(p);
    node.timeDateStamp = Read32(p + 4);
    node.majorVersion = static_cast<uint16_t>(Read16(p + 8));
    node.minorVersion = static_cast<uint16_t>(Read16(p + 10));
    const uint32_t entries = Read16(p + 12) + Read16(p + 14);
    if (at + 16 + 8ull * entries > m_limit) return Fail("a directory's entries run out of its section", why);
    for (uint32_t i = 0; i < entries; ++i) {
      if (++m_nodes > kMaxNodes) return Fail("more entries than any launcher has", why);
      const uint8_t* e = p + 16 + 8 * i;
      ResourceNode child;
      if (!ReadName(Read32(e), child.name, why)) return false;
      const uint32_t target = Read32(e + 4);
      const bool isDirectory = (target & kHighBit) != 0;
      // Types, then names, then languages: the data hangs at the third level.
      if (isDirectory != (depth < 2)) return Fail("an entry at the wrong level of the tree", why);
      const bool read = isDirectory ? ReadDirectory(target & ~kHighBit, depth + 1, child, why)
                                    : ReadData(target, child, why);
      if (!read) return false;
      node.children.push_back(std::move(child));
    }
    return true;
  }

 private:
  static bool Fail(const char* what, std::string& why) {
    why = std::string("its resource directory is damaged: ") + what;
    return false;
  }

  bool ReadName(uint32_t field, ResourceName& name, std::string& why) {
    if ((field & kHighBit) == 0) {
      name.id = static_cast<uint16_t>(field);
      return true;
    }
    const uint64_t at = m_base + (field & ~kHighBit);
    if (at + 2 > m_limit || at + 2 + 2ull * Read16(m_image.data() + at) > m_limit)
      return Fail("a name lies outside its section", why);
    name.isString = true;
    const uint32_t length = Read16(m_image.data() + at);
    for (uint32_t i = 0; i < length; ++i)
      name.text.push_back(static_cast<char16_t>(Read16(m_image.data() + at + 2 + 2 * i)));
    return true;
  }

  bool ReadData(uint32_t offset, ResourceNode& node, std::string& why) {
    const uint64_t at = m_base + offset;
    if (at + 16 > m_limit) return Fail("a data entry lies outside its section", why);
    const uint8_t* p = m_image.data() + at;
    const uint32_t rva = Read32(p), size = Read32(p + 4);
    const Section* s = SectionHolding(m_view, rva, size);
    if (!s) return Fail("a resource's data lies outside the image's sections", why);
    m_dataBytes += size;
    if (m_dataBytes > kMaxDataBytes) return Fail("more data than any launcher has", why);
    const uint8_t* from = m_image.data() + s->rawPointer + (rva - s->va);
    node.isData = true;
    node.data.assign(from, from + size);
    node.codePage = Read32(p + 8);
    return true;
  }

  const std::vector<uint8_t>& m_image;
  const PeView& m_view;
  const uint64_t m_base, m_limit;
  size_t m_nodes = 0;
  uint64_t m_dataBytes = 0;
};

bool ReadTree(const std::vector<uint8_t>& image, const PeView& view, ResourceNode& root, std::string& why) {
  root = ResourceNode{};
  if (!view.directory) return true;
  const uint32_t rva = Read32(image.data() + view.directory);
  if (rva == 0) return true;
  const Section* s = SectionHolding(view, rva, 16);
  if (!s || uint64_t(s->rawPointer) + s->rawSize > image.size()) {
    why = "its resource directory lies outside the image's sections";
    return false;
  }
  TreeReader reader(image, view, s->rawPointer + uint64_t(rva - s->va), uint64_t(s->rawPointer) + s->rawSize);
  return reader.ReadDirectory(0, 0, root, why);
}

// A directory's entries in the order the loader's search expects: named
// entries first, then numbered ones in ascending order.
std::vector<const ResourceNode*> Ordered(const ResourceNode& node) {
  std::vector<const ResourceNode*> children;
  for (const ResourceNode& c : node.children) children.push_back(&c);
  std::stable_sort(children.begin(), children.end(), [](const ResourceNode* a, const ResourceNode* b) {
    if (a->name.isString != b->name.isString) return a->name.isString;
    return !a->name.isString && a->name.id < b->name.id;
  });
  return children;
}

const ResourceNode* Child(const ResourceNode& node, uint16_t id) {
  for (const ResourceNode& c : node.children)
    if (!c.name.isString && c.name.id == id) return &c;
  return nullptr;
}

ResourceNode Numbered(uint16_t id) {
  ResourceNode node;
  node.name.id = id;
  return node;
}

// The language the launcher's icon group was written in (the first
// language of its first group); neutral when it had none.
uint16_t IconLanguage(const ResourceNode& root, uint16_t groupId) {
  const ResourceNode* groups = Child(root, kResourceTypeGroupIcon);
  if (!groups || groups->children.empty()) return 0;
  const ResourceNode* group = Child(*groups, groupId);
  if (!group) group = &groups->children.front();
  return group->children.empty() ? 0 : group->children.front().name.id;
}

ResourceNode IconEntry(uint16_t id, uint16_t language, std::vector<uint8_t> data) {
  ResourceNode entry = Numbered(id);
  ResourceNode leaf = Numbered(language);
  leaf.isData = true;
  leaf.data = std::move(data);
  entry.children.push_back(std::move(leaf));
  return entry;
}

// GRPICONDIR and its GRPICONDIRENTRY records, icon ids 1 to n.
std::vector<uint8_t> GroupDirectory(const std::vector<IconPicture>& pictures) {
  std::vector<uint8_t> out(6 + 14 * pictures.size(), 0);
  Write16(&out[2], 1);  // icons, not cursors
  Write16(&out[4], static_cast<uint32_t>(pictures.size()));
  for (size_t i = 0; i < pictures.size(); ++i) {
    uint8_t* e = &out[6 + 14 * i];
    e[0] = e[1] = static_cast<uint8_t>(pictures[i].side >= 256 ? 0 : pictures[i].side);  // 0 is 256
    Write16(e + 4, 1);                                                                   // planes
    Write16(e + 6, 32);                                                                  // bits per pixel
    Write32(e + 8, static_cast<uint32_t>(pictures[i].bytes.size()));
    Write16(e + 12, static_cast<uint32_t>(i + 1));
  }
  return out;
}

}  // namespace

bool ReadResourceTree(const std::vector<uint8_t>& image, ResourceNode& root, std::string& why) {
  PeView view;
  return ReadView(image, view, why) && ReadTree(image, view, root, why);
}

namespace {

// Where each part of a tree goes in its section: every directory (in
// breadth-first order, as linkers write them), every name string, every
// data entry and every resource's data, as offsets from the section's start.
struct TreeLayout {
  std::map<const ResourceNode*, std::vector<const ResourceNode*>> order;  // each directory's entries
  std::vector<const ResourceNode*> directories, leaves;
  std::map<const ResourceNode*, uint32_t> at, nameAt, dataAt;
  uint32_t size = 0;
};

TreeLayout LayOut(const ResourceNode& root) {
  TreeLayout l;
  l.directories.push_back(&root);
  for (size_t i = 0; i < l.directories.size(); ++i) {
    l.order[l.directories[i]] = Ordered(*l.directories[i]);
    for (const ResourceNode* c : l.order[l.directories[i]])
      if (!c->isData) l.directories.push_back(c);
  }
  for (const ResourceNode* d : l.directories) {
    l.at[d] = l.size;
    l.size += 16 + 8 * static_cast<uint32_t>(d->children.size());
  }
  for (const ResourceNode* d : l.directories)
    for (const ResourceNode* c : l.order[d])
      if (c->name.isString) {
        l.nameAt[c] = l.size;
        l.size += 2 + 2 * static_cast<uint32_t>(c->name.text.size());
      }
  l.size = static_cast<uint32_t>(AlignUp(l.size, 4));
  for (const ResourceNode* d : l.directories)
    for (const ResourceNode* c : l.order[d])
      if (c->isData) {
        l.at[c] = l.size;
        l.size += 16;
        l.leaves.push_back(c);
      }
  for (const ResourceNode* leaf : l.leaves) {
    l.size = static_cast<uint32_t>(AlignUp(l.size, 8));
    l.dataAt[leaf] = l.size;
    l.size += static_cast<uint32_t>(leaf->data.size());
  }
  l.size = static_cast<uint32_t>(AlignUp(l.size, 4));
  return l;
}

void WriteDirectory(TreeLayout& l, const ResourceNode* d, std::vector<uint8_t>& out) {
  uint8_t* p = &out[l.at[d]];
  Write32(p, d->characteristics);
  Write32(p + 4, d->timeDateStamp);
  Write16(p + 8, d->majorVersion);
  Write16(p + 10, d->minorVersion);
  const auto& children = l.order[d];
  const auto named =
      std::count_if(children.begin(), children.end(), [](const ResourceNode* c) { return c->name.isString; });
  Write16(p + 12, static_cast<uint32_t>(named));
  Write16(p + 14, static_cast<uint32_t>(children.size() - named));
  for (size_t i = 0; i < children.size(); ++i) {
    const ResourceNode* c = children[i];
    uint8_t* e = p + 16 + 8 * i;
    Write32(e, c->name.isString ? l.nameAt[c] | kHighBit : c->name.id);
    Write32(e + 4, c->isData ? l.at[c] : l.at[c] | kHighBit);
    if (c->name.isString) {
      uint8_t* s = &out[l.nameAt[c]];
      Write16(s, static_cast<uint32_t>(c->name.text.size()));
      for (size_t k = 0; k < c->name.text.size(); ++k) Write16(s + 2 + 2 * k, c->name.text[k]);
    }
  }
}

}  // namespace

std::vector<uint8_t> WriteResourceTree(const ResourceNode& root, uint32_t sectionRva) {
  TreeLayout layout = LayOut(root);
  std::vector<uint8_t> out(layout.size, 0);
  for (const ResourceNode* d : layout.directories) WriteDirectory(layout, d, out);
  for (const ResourceNode* leaf : layout.leaves) {
    uint8_t* e = &out[layout.at[leaf]];
    Write32(e, sectionRva + layout.dataAt[leaf]);
    Write32(e + 4, static_cast<uint32_t>(leaf->data.size()));
    Write32(e + 8, leaf->codePage);
    std::copy(leaf->data.begin(), leaf->data.end(), out.begin() + layout.dataAt[leaf]);
  }
  return out;
}

namespace {

// The header of a new section after every other, in the free bytes after
// the section table; false when there are none (anything there, such as a
// bound import table, would be overwritten).
bool NewSection(const std::vector<uint8_t>& image, const PeView& view, uint64_t highestEnd, Section& target,
                std::string& why) {
  target = Section{};
  target.header = view.table + uint64_t(kSectionHeaderSize) * view.sections.size();
  uint64_t firstData = view.sizeOfHeaders;
  for (const Section& s : view.sections)
    if (s.rawSize != 0) firstData = std::min<uint64_t>(firstData, s.rawPointer);
  const uint8_t* header = image.data() + target.header;
  if (target.header + kSectionHeaderSize > firstData ||
      std::any_of(header, header + kSectionHeaderSize, [](uint8_t b) { return b != 0; })) {
    why = "its headers have no room for another section, which the icon needs";
    return false;
  }
  // The new section goes after every other one and after the headers, which
  // are mapped at the image's start: a tree at address 0 reads as none.
  // Sections whose sizes reach past 4 GiB would wrap its address round onto
  // an earlier section's, where a loader finds that section's bytes instead.
  const uint64_t va = AlignUp(std::max<uint64_t>(std::max<uint64_t>(highestEnd, view.sizeOfHeaders), 1),
                              view.sectionAlignment);
  const uint64_t rawPointer = AlignUp(image.size(), view.fileAlignment);
  if (va >= 0xFFFFFFFFull || rawPointer >= 0xFFFFFFFFull) {
    why = "the icon would not fit in the image's address range";
    return false;
  }
  target.va = static_cast<uint32_t>(va);
  target.rawPointer = static_cast<uint32_t>(rawPointer);
  return true;
}

bool PlaceResourceSection(std::vector<uint8_t>& image, const PeView& view, const ResourceNode& tree,
                          std::string& why) {
  if (view.sections.empty() || !view.directory) {
    why = "its headers have no resource directory entry";
    return false;
  }
  const Section& last = view.sections.back();
  const uint32_t rva = Read32(image.data() + view.directory);
  uint64_t highestEnd = 0, othersEnd = 0;
  for (const Section& s : view.sections) {
    const uint64_t end = uint64_t(s.va) + std::max(s.virtualSize, s.rawSize);
    highestEnd = std::max(highestEnd, end);
    if (&s != &last) othersEnd = std::max(othersEnd, end);
  }
  // Rewritten where it is only when it is the last section in the table, in
  // the file and in memory, so that it can grow without touching another.
  const bool inPlace = rva != 0 && rva == last.va && othersEnd <= last.va &&
                       uint64_t(last.rawPointer) + last.rawSize == image.size();
  Section target = last;
  if (!inPlace && !NewSection(image, view, highestEnd, target, why)) return false;
  const std::vector<uint8_t> bytes = WriteResourceTree(tree, target.va);
  const uint32_t oldRaw = inPlace ? last.rawSize : 0;
  target.virtualSize = static_cast<uint32_t>(bytes.size());
  target.rawSize = static_cast<uint32_t>(AlignUp(bytes.size(), view.fileAlignment));
  if (uint64_t(target.va) + target.rawSize > 0xFFFFFFFFull) {
    why = "the icon would not fit in the image's address range";
    return false;
  }
  image.resize(target.rawPointer);
  image.insert(image.end(), bytes.begin(), bytes.end());
  image.resize(uint64_t(target.rawPointer) + target.rawSize, 0);
  uint8_t* data = image.data();
  if (!inPlace) {
    const Section* old = rva ? SectionHolding(view, rva, 16) : nullptr;
    memcpy(data + target.header, kResourceSectionName, sizeof(kResourceSectionName) - 1);
    Write32(data + target.header + 36, old ? old->characteristics : kResourceSectionFlags);
    if (old && strcmp(old->name, kResourceSectionName) == 0)
      memcpy(data + old->header, kReplacedResourceSectionName, 8);
    Write16(data + view.fileHeader + 2, static_cast<uint32_t>(view.sections.size() + 1));
  }
  Write32(data + target.header + 8, target.virtualSize);
  Write32(data + target.header + 12, target.va);
  Write32(data + target.header + 16, target.rawSize);
  Write32(data + target.header + 20, target.rawPointer);
  Write32(data + view.directory, target.va);
  Write32(data + view.directory + 4, target.virtualSize);
  // SizeOfImage covers the new section; SizeOfInitializedData counts it.
  const uint32_t imageSize = Read32(data + view.optional + 56);
  const uint64_t end = AlignUp(uint64_t(target.va) + target.virtualSize, view.sectionAlignment);
  Write32(data + view.optional + 56, std::max(imageSize, static_cast<uint32_t>(end)));
  const uint32_t initialised = Read32(data + view.optional + 8);
  Write32(data + view.optional + 8, initialised - std::min(initialised, oldRaw) + target.rawSize);
  return true;
}

}  // namespace

bool PlaceResourceTree(std::vector<uint8_t>& image, const ResourceNode& tree, std::string& why) {
  PeView view;
  return ReadView(image, view, why) && PlaceResourceSection(image, view, tree, why);
}

bool ReplaceIconResources(std::vector<uint8_t>& image, const std::vector<IconPicture>& pictures,
                          uint16_t groupId, std::string& why) {
  PeView view;
  ResourceNode root;
  if (!ReadView(image, view, why) || !ReadTree(image, view, root, why)) return false;
  const uint16_t language = IconLanguage(root, groupId);
  root.children.erase(std::remove_if(root.children.begin(), root.children.end(),
                                     [](const ResourceNode& type) {
                                       return !type.name.isString && (type.name.id == kResourceTypeIcon ||
                                                                      type.name.id == kResourceTypeGroupIcon);
                                     }),
                      root.children.end());
  ResourceNode icons = Numbered(kResourceTypeIcon);
  for (size_t i = 0; i < pictures.size(); ++i)
    icons.children.push_back(IconEntry(static_cast<uint16_t>(i + 1), language, pictures[i].bytes));
  ResourceNode groups = Numbered(kResourceTypeGroupIcon);
  groups.children.push_back(IconEntry(groupId, language, GroupDirectory(pictures)));
  root.children.push_back(std::move(icons));
  root.children.push_back(std::move(groups));
  return PlaceResourceSection(image, view, root, why);
}

bool ReadIconGroup(const ResourceNode& root, uint16_t groupId, std::vector<IconGroupPicture>& pictures) {
  pictures.clear();
  const ResourceNode* groups = Child(root, kResourceTypeGroupIcon);
  const ResourceNode* group = groups ? Child(*groups, groupId) : nullptr;
  if (!group || group->children.empty() || !group->children.front().isData) return false;
  const std::vector<uint8_t>& d = group->children.front().data;
  if (d.size() < 6 || Read16(&d[0]) != 0 || Read16(&d[2]) != 1 || d.size() < 6 + 14ull * Read16(&d[4]))
    return false;
  const ResourceNode* icons = Child(root, kResourceTypeIcon);
  for (uint32_t i = 0; i < Read16(&d[4]); ++i) {
    const uint8_t* e = &d[6 + 14 * i];
    IconGroupPicture picture;
    picture.width = e[0] ? e[0] : 256;
    picture.height = e[1] ? e[1] : 256;
    picture.bitCount = static_cast<int>(Read16(e + 6));
    picture.iconId = static_cast<uint16_t>(Read16(e + 12));
    const ResourceNode* icon = icons ? Child(*icons, picture.iconId) : nullptr;
    if (icon && !icon->children.empty() && icon->children.front().isData)
      picture.bytes = icon->children.front().data;
    pictures.push_back(std::move(picture));
  }
  return true;
}

bool ResourcesAreBranded(const std::vector<uint8_t>& image) {
  PeView view;
  std::string why;
  if (!ReadView(image, view, why)) return false;
  return std::any_of(view.sections.begin(), view.sections.end(),
                     [](const Section& s) { return memcmp(s.name, kReplacedResourceSectionName, 8) == 0; });
}
