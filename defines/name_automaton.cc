// SPDX-License-Identifier: MIT
#include "defines/name_automaton.h"

#include <algorithm>
#include <utility>

#include "defines/define_list.h"

namespace marloven {

void NameAutomaton::Build(const std::vector<DefineEntry*>& entries) {
  nodes_.clear();
  terminals_.clear();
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
  terminals_.emplace_back();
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
  std::vector<uint32_t> terminal_of(1, kNoTerminal);
  std::vector<uint32_t> path(1, kRoot);  // path[d]: the node at depth d
  std::string_view previous;
  for (const Keyed& keyed : names) {
    const std::string_view name = keyed.entry->name();
    size_t common = 0;
    const size_t limit = std::min(name.size(), previous.size());
    while (common < limit && name[common] == previous[common]) ++common;
    path.resize(common + 1);
    for (size_t d = common; d < name.size(); ++d) {
      const auto child = static_cast<uint32_t>(nodes_.size());
      nodes_.emplace_back();
      parent.push_back(path.back());
      byte_in.push_back(static_cast<unsigned char>(name[d]));
      terminal_of.push_back(kNoTerminal);
      path.push_back(child);
    }
    terminal_of[path.back()] = static_cast<uint32_t>(terminals_.size());
    terminals_.push_back({keyed.entry, static_cast<uint32_t>(name.size()), kNoTerminal});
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
  std::vector<uint32_t> filled(count, 0);
  for (size_t v = 1; v < count; ++v) {
    const uint32_t at = nodes_[parent[v]].edges + filled[parent[v]]++;
    edge_bytes_[at] = byte_in[v];
    edge_targets_[at] = static_cast<uint32_t>(v);
  }
  const uint32_t root_edges = nodes_[kRoot].edges;
  for (uint32_t i = 0; i < children[kRoot]; ++i) {
    root_[edge_bytes_[root_edges + i]] = edge_targets_[root_edges + i];
  }
  if (children[kRoot] == 1) sole_first_ = edge_bytes_[root_edges];
  std::vector<uint32_t> queue;
  queue.reserve(count);
  for (uint32_t i = 0; i < children[kRoot]; ++i) queue.push_back(edge_targets_[root_edges + i]);
  // A sole child is kept in its node; many children, or children whose
  // bytes lie close together, get a table from the first byte to the last
  // (the edges are in byte order).
  for (size_t v = 1; v < count; ++v) {
    Node& n = nodes_[v];
    const uint32_t c = children[v];
    if (c == 0) continue;
    if (c == 1) {
      n.kind = kSole;
      n.low = edge_bytes_[n.edges];
      n.edges = edge_targets_[n.edges];
      continue;
    }
    const unsigned low = edge_bytes_[n.edges];
    const unsigned span = edge_bytes_[n.edges + c - 1] - low;
    if (c > kListedChildren || span < 4 * c) {
      const auto table = static_cast<uint32_t>(tables_.size());
      tables_.resize(tables_.size() + span + 1, kRoot);
      for (uint32_t i = 0; i < c; ++i) {
        tables_[table + edge_bytes_[n.edges + i] - low] = edge_targets_[n.edges + i];
      }
      n.kind = kTable;
      n.low = static_cast<uint8_t>(low);
      n.count = static_cast<uint8_t>(span);
      n.edges = table;
    } else {
      n.kind = kListed;
      n.count = static_cast<uint8_t>(c - 1);
    }
  }

  visited_.assign(terminals_.size(), 0);
  visit_stamp_ = 0;

  // Fail and output links, breadth first, so that every node nearer the
  // root is done before its suffixes are needed.
  for (size_t head = 0; head < queue.size(); ++head) {
    const uint32_t v = queue[head];
    Node& n = nodes_[v];
    if (parent[v] != kRoot) n.fail = Step(nodes_[parent[v]].fail, byte_in[v]);
    const uint32_t below = nodes_[n.fail].output;
    if (terminal_of[v] != kNoTerminal) {
      n.output = terminal_of[v];
      terminals_[terminal_of[v]].next = below;
    } else {
      n.output = below;
    }
    const Node& done = nodes_[v];
    const uint32_t c = children[v];
    if (done.kind == kSole) {
      queue.push_back(done.edges);
    } else if (done.kind == kTable) {
      for (uint32_t b = 0; b <= done.count; ++b) {
        if (tables_[done.edges + b] != kRoot) queue.push_back(tables_[done.edges + b]);
      }
    } else {
      for (uint32_t i = 0; i < c; ++i) queue.push_back(edge_targets_[done.edges + i]);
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
  // The node's own terminal, if it has one, is the first of its chain; the
  // others stand for shorter names.
  const uint32_t terminal = nodes_[node].output;
  if (terminal != kNoTerminal && terminals_[terminal].depth == name.size()) {
    terminals_[terminal].entry = nullptr;
  }
}

void NameAutomaton::Probe(std::string_view text, bool* holds_name, bool* open_end) const {
  *holds_name = false;
  *open_end = false;
  if (empty()) return;
  uint32_t node = kRoot;
  for (char c : text) {
    node = Step(node, static_cast<unsigned char>(c));
    if (*holds_name) continue;
    for (uint32_t out = nodes_[node].output; out != kNoTerminal; out = terminals_[out].next) {
      if (terminals_[out].entry != nullptr) *holds_name = true;
    }
  }
  *open_end = node != kRoot;
}

}  // namespace marloven
