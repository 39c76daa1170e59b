// The full-text search over an open title, in a worker thread: the titles
// and key words of the title's materials tabs and, on request, the key words
// of its book pages. Every hit goes to the receiver as a posted message with
// a new material that the receiver owns.
//
// Use: create, set the fields, resume() on the main thread. resume() copies
// everything the search reads out of the title (every item of each tab to be
// searched, whatever the tab's filter, and the pages), so the main window may
// change or free its lists while the search runs; the search changes nothing
// in the title, not even a list's filter.
//
// Messages to parentHandle, in this order: START; FOUND for each hit in
// search order (payload: a std::unique_ptr<TMatItem>; lParam 0 for a
// material, 1 for a book page); DONE, also after an error. After a stop
// (terminate() or stop()) the thread posts nothing more, not even DONE.
//
// A material hit's parentList() is the title's live list, as the receiver
// needs it to build a TMatFoundItem. Before the main window frees the title's
// lists it must therefore call stop(), which also drops the hits still
// queued.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/model/mat_item.h"
#include "catalog/sys/main_loop.h"
#include "catalog/sys/worker_thread.h"

namespace catalog {

class TLehrwerkDetails;

// A set of up to 8 values of an enumeration; bit n stands for the value n.
template <class E>
class TSmallSet {
 public:
  constexpr TSmallSet() = default;
  constexpr TSmallSet(std::initializer_list<E> values) {
    for (E v : values) include(v);
  }
  constexpr bool contains(E v) const { return (fBits >> static_cast<int>(v)) & 1u; }
  constexpr void include(E v) { fBits = static_cast<uint8_t>(fBits | 1u << static_cast<int>(v)); }
  constexpr void exclude(E v) { fBits = static_cast<uint8_t>(fBits & ~(1u << static_cast<int>(v))); }
  constexpr bool empty() const { return fBits == 0; }
  constexpr uint8_t bits() const { return fBits; }
  constexpr bool operator==(const TSmallSet&) const = default;

 private:
  uint8_t fBits = 0;
};

// Only smWholeWord and smCaseSensitiv change the search: every word must
// occur whatever else the set holds.
enum class TSearchMethod : uint8_t { smWholeWord, smCaseSensitiv, smAnyWord, smAllWords };
using TSearchMethodSet = TSmallSet<TSearchMethod>;

// stFileName has no effect; stKeywordsLW searches the book pages' key words.
enum class TSearchTarget : uint8_t { stKeyWords, stTitel, stFileName, stKeywordsLW };
using TSearchTargetSet = TSmallSet<TSearchTarget>;

constexpr uint32_t WM_SEARCHTHREAD_START = sys::WM_APP + 401;
constexpr uint32_t WM_SEARCHTHREAD_FOUND = sys::WM_APP + 403;
constexpr uint32_t WM_SEARCHTHREAD_DONE = sys::WM_APP + 405;

class TSearchThread final : public sys::WorkerThread {
 public:
  explicit TSearchThread(sys::MainLoop& loop);
  // Stops the search and waits for it.
  ~TSearchThread() override;

  sys::MessageTarget parentHandle() const { return fParentHandle; }
  void setParentHandle(sys::MessageTarget h) { fParentHandle = h; }
  TSearchMethodSet searchMethod() const { return fSearchMethod; }
  void setSearchMethod(TSearchMethodSet m) { fSearchMethod = m; }
  TSearchTargetSet searchTarget() const { return fSearchTarget; }
  void setSearchTarget(TSearchTargetSet t) { fSearchTarget = t; }
  const std::string& searchText() const { return fSearchText; }
  void setSearchText(std::string_view t) { fSearchText = t; }
  // The title searched; not owned, read only by resume().
  const TLehrwerkDetails* sourceData() const { return fSourceData; }
  void setSourceData(const TLehrwerkDetails* d) { fSourceData = d; }

  // On the main thread: copies what the search reads, the fields above
  // included, and starts the thread; later changes of the fields do not
  // reach the running search. Only the first call does anything.
  void resume();
  // On the main thread: stops the search, waits for the thread and removes
  // its messages that parentHandle has not received yet.
  void stop();

  // The words of a search text: lower-cased unless smCaseSensitiv is set,
  // cut at blanks, each piece trimmed, empty pieces dropped.
  static std::vector<std::string> searchWords(std::string_view text, TSearchMethodSet method);
  // Whether text contains word: without smCaseSensitiv both are compared in
  // upper case; the trimmed text must not be empty; only the first
  // occurrence counts, and with smWholeWord it must stand between
  // separators (blank ( ) , . : ;) or the ends of the trimmed text.
  static bool containsWord(std::string_view text, std::string_view word, TSearchMethodSet method);

 protected:
  void Execute() override;

 private:
  struct Snapshot;

  void searchMaterials(const std::vector<std::string>& words);
  void searchPages(const std::vector<std::string>& words);
  bool matchesAll(std::string_view text, const std::vector<std::string>& words) const;

  sys::MessageTarget fParentHandle = 0;
  TSearchMethodSet fSearchMethod{TSearchMethod::smAnyWord};
  TSearchTargetSet fSearchTarget{TSearchTarget::stKeyWords, TSearchTarget::stTitel};
  std::string fSearchText;
  const TLehrwerkDetails* fSourceData = nullptr;
  std::unique_ptr<Snapshot> fSnapshot;
};

}  // namespace catalog
