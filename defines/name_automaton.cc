// SPDX-License-Identifier: MIT
#include "defines/name_automaton.h"

#include <algorithm>
#include <utility>

#include "defines/define_list.h"

namespace marloven {

void NameAutomaton::Build(const std::vector<DefineEntry*>& entries) {
  nodes_.clear();
  terminals_.clear();
  depths_.clear();
  edge_bytes_.clear();
  edge_targets_.clear();
  tables_.clear();
  visited_.clear();
  root_.fill(kRoot);
  single_.fill(false);
  pairs_.fill(0);
  longest_ = 0;
  sole_first_ = -1;
  nodes_.emplace_back();
  terminals_.push_back(nullptr);
  depths_.push_back(0);
  if (entries.empty()) return;

  // The trie, from the names in byte order: each name shares with the one
  // before it the path of their common prefix, so the children of a node
  // are made in the order of their bytes. The names are sorted by their
  // first sixteen bytes, read as numbers, and only names that agree in
  // them are compared as texts.
  struct Keyed {
    uint64_t high;
    uint64_t low;
    DefineEntry* entry;
  };
  auto key_part = [](std::string_view name, size_t from) {
    uint64_t key = 0;
    for (size_t i = from; i < from + 8; ++i) {
      key = (key << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
    }
    return key;
  };
  std::vector<Keyed> names;
  names.reserve(entries.size());
  for (DefineEntry* entry : entries) {
    names.push_back({key_part(entry->name(), 0), key_part(entry->name(), 8), entry});
  }
  // A shorter name reads as if padded with zero bytes, which sorts it
  // before a longer one that begins with it; equal keys are compared whole.
  std::sort(names.begin(), names.end(), [](const Keyed& a, const Keyed& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return a.entry->name() < b.entry->name();
  });
  std::vector<uint32_t> parent(1, kRoot);
  std::vector<unsigned char> byte_in(1, 0);
  std::vector<uint32_t> path(1, kRoot);  // path[d]: the node at depth d
  std::string_view previous;
  for (const Keyed& keyed : names) {
    const std::string_view name = keyed.entry->name();
    DefineEntry* const entry = keyed.entry;
    size_t common = 0;
    const size_t limit = std::min(name.size(), previous.size());
    while (common < limit && name[common] == previous[common]) ++common;
    path.resize(common + 1);
    for (size_t d = common; d < name.size(); ++d) {
      const auto child = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
      terminals_.push_back(nullptr);
      depths_.push_back(static_cast<uint32_t>(d + 1));
      parent.push_back(path.back());
      byte_in.push_back(static_cast<unsigned char>(name[d]));
      path.push_back(child);
    }
    terminals_[path.back()] = entry;
    longest_ = std::max(longest_, name.size());
    const auto first = static_cast<unsigned char>(name[0]);
    if (name.size() == 1) {
      single_[first] = true;
    } else {
      const size_t pair = (size_t{first} << 8) | static_cast<unsigned char>(name[1]);
      pairs_[pair >> 6] |= uint64_t{1} << (pair & 63);
    }
    previous = name;
  }

  // The edges of each node, in one array each for bytes and targets.
  const size_t count = nodes_.size();
  std::vector<uint32_t> children(count, 0);
  for (size_t v = 1; v < count; ++v) ++children[parent[v]];
  uint32_t next_edge = 0;
  for (size_t v = 0; v < count; ++v) {
    nodes_[v].edges = next_edge;
    next_edge += children[v];
  }
  edge_bytes_.resize(next_edge);
  edge_targets_.resize(next_edge);
  for (size_t v = 1; v < count; ++v) {
    Node& p = nodes_[parent[v]];
    const uint32_t at = p.edges + p.edge_count++;
    edge_bytes_[at] = byte_in[v];
    edge_targets_[at] = static_cast<uint32_t>(v);
  }
  const Node& root = nodes_[kRoot];
  for (uint32_t i = 0; i < root.edge_count; ++i) {
    root_[edge_bytes_[root.edges + i]] = edge_targets_[root.edges + i];
  }
  if (root.edge_count == 1) sole_first_ = edge_bytes_[root.edges];
  std::vector<uint32_t> queue;
  queue.reserve(count);
  for (uint32_t i = 0; i < root.edge_count; ++i) queue.push_back(edge_targets_[root.edges + i]);
  // A sole child is kept in its node; many children get a table.
  for (size_t v = 1; v < count; ++v) {
    Node& n = nodes_[v];
    if (n.edge_count == 1) {
      n.sole_byte = edge_bytes_[n.edges];
      n.edges = edge_targets_[n.edges];
    } else if (n.edge_count > kListedChildren) {
      const auto table = static_cast<uint32_t>(tables_.size());
      tables_.resize(tables_.size() + 256, kRoot);
      for (uint32_t i = 0; i < n.edge_count; ++i) {
        tables_[table + edge_bytes_[n.edges + i]] = edge_targets_[n.edges + i];
      }
      n.edges = table;
    }
  }

  visited_.assign(count, 0);
  visit_stamp_ = 0;

  // Fail and output links, breadth first, so that every node nearer the
  // root is done before its suffixes are needed.
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t v = queue[head];
    Node& n = nodes_[v];
    if (parent[v] != kRoot) n.fail = Step(nodes_[parent[v]].fail, byte_in[v]);
    n.output = terminals_[v] != nullptr ? v : nodes_[n.fail].output;
    const Node& done = nodes_[v];
    if (done.edge_count == 1) {
      queue.push_back(done.edges);
    } else if (done.edge_count > kListedChildren) {
      for (size_t b = 0; b < 256; ++b) {
        if (tables_[done.edges + b] != kRoot) queue.push_back(tables_[done.edges + b]);
      }
    } else {
      for (uint32_t i = 0; i < done.edge_count; ++i) queue.push_back(edge_targets_[done.edges + i]);
    }
  }
}

void NameAutomaton::Remove(std::string_view name) {
  if (empty() || name.size() > longest_) return;
  uint32_t node = kRoot;
  for (char c : name) {
    node = node == kRoot ? root_[static_cast<unsigned char>(c)]
                         : Child(node, static_cast<unsigned char>(c));
    if (node == kRoot) return;
  }
  terminals_[node] = nullptr;
}

void NameAutomaton::Probe(std::string_view text, bool* holds_name, bool* open_end) const {
  *holds_name = false;
  *open_end = false;
  if (empty()) return;
  uint32_t node = kRoot;
  for (char c : text) {
    node = Step(node, static_cast<unsigned char>(c));
    if (*holds_name) continue;
    for (uint32_t out = nodes_[node].output; out != kRoot; out = nodes_[nodes_[out].fail].output) {
      if (terminals_[out] != nullptr) *holds_name = true;
    }
  }
  *open_end = node != kRoot;
}

}  // namespace marloven
