#include "catalog/threads/search_thread.h"

#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/model/page_info.h"
#include "catalog/sys/text.h"

namespace catalog {

// What the thread reads, copied on the main thread by resume().
struct TSearchThread::Snapshot {
  struct Item {
    std::string keyWords;
    std::string title;
    std::unique_ptr<TMatItem> hit;  // posted when the item matches
  };
  struct Page {
    int32_t number = 0;
    bool doubled = false;
    std::string preview;
    std::string keywords;
  };
  sys::MessageTarget target = 0;
  TSearchMethodSet method;
  TSearchTargetSet targets;
  std::string text;
  std::vector<std::vector<Item>> lists;  // the tabs to search, in tab order
  bool hasPageList = false;
  std::vector<Page> pages;
};

namespace {

bool isSeparator(char c) {
  switch (c) {
    case ' ': case '(': case ')': case ',': case '.': case ':': case ';': return true;
    default: return false;
  }
}

// Trims every character up to the blank, as the word split and the text test
// do.
std::string_view trimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

// The copy of a material that a hit posts: what a clone holds, without the
// rendered picture, which nobody reads from a hit.
std::unique_ptr<TMatItem> hitCopy(const TMatItem& source) {
  const TMaterialien* list = source.parentList();
  auto item = std::make_unique<TMatItem>(list ? list->totalCount() : 0);
  item->setParentList(source.parentList());
  item->setChapters(source.chapters());
  item->setAssignedPages(source.assignedPages());
  item->setTyp(source.typ());
  item->setTitle(source.title());
  item->setThumbnail(source.thumbnail());
  item->setThumbFileAvail(source.thumbFileAvail());
  item->setFileName(source.fileName());
  item->setKeyWords(source.keyWords());
  return item;
}

// The searched text as the test compares it: trimmed, and upper-cased unless
// the search heeds case.
std::string prepareText(std::string_view text, TSearchMethodSet method) {
  text = trimControls(text);
  return method.contains(TSearchMethod::smCaseSensitiv) ? std::string(text) : sys::toUpper(text);
}

// The test on prepared text and word: an empty text contains nothing; only
// the first occurrence counts; a whole word needs a separator or the end of
// the text on both sides. The separators are ASCII, so the neighbouring bytes
// decide even in UTF-8.
bool findWord(std::string_view text, std::string_view word, bool wholeWord) {
  if (text.empty()) return false;
  const std::size_t at = text.find(word);
  if (at == std::string_view::npos) return false;
  if (!wholeWord) return true;
  const std::size_t after = at + word.size();
  return (at == 0 || isSeparator(text[at - 1])) && (after >= text.size() || isSeparator(text[after]));
}

}  // namespace

TSearchThread::TSearchThread(sys::MainLoop& loop) : WorkerThread(loop) {}

TSearchThread::~TSearchThread() { terminateAndWait(); }

std::vector<std::string> TSearchThread::searchWords(std::string_view text, TSearchMethodSet method) {
  const std::string prepared =
      method.contains(TSearchMethod::smCaseSensitiv) ? std::string(text) : sys::toLower(text);
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= prepared.size()) {
    std::size_t end = prepared.find(' ', start);
    if (end == std::string::npos) end = prepared.size();
    std::string_view piece = trimControls(std::string_view(prepared).substr(start, end - start));
    if (!piece.empty()) words.emplace_back(piece);
    start = end + 1;
  }
  return words;
}

bool TSearchThread::containsWord(std::string_view text, std::string_view word, TSearchMethodSet method) {
  const bool caseSensitive = method.contains(TSearchMethod::smCaseSensitiv);
  const std::string preparedWord = caseSensitive ? std::string(word) : sys::toUpper(word);
  return findWord(prepareText(text, method), preparedWord, method.contains(TSearchMethod::smWholeWord));
}

void TSearchThread::resume() {
  if (started()) return;
  auto snap = std::make_unique<Snapshot>();
  snap->target = fParentHandle;
  snap->method = fSearchMethod;
  snap->targets = fSearchTarget;
  snap->text = fSearchText;
  const bool materials =
      fSearchTarget.contains(TSearchTarget::stKeyWords) || fSearchTarget.contains(TSearchTarget::stTitel);
  if (fSourceData && materials) {
    for (int t = 0; t < fSourceData->tabCount(); ++t) {
      const TMaterialien* list = fSourceData->getMaterialien(t);
      if (!list || !list->doSearchInThis()) continue;
      std::vector<Snapshot::Item>& items = snap->lists.emplace_back();
      // Every item, whatever the list's filter shows.
      items.reserve(static_cast<std::size_t>(list->totalCount()));
      for (int i = 0; i < list->totalCount(); ++i) {
        const TMatItem* item = list->itemAt(i);
        if (!item) continue;
        items.push_back({item->keyWords(), item->title(), hitCopy(*item)});
      }
    }
  }
  if (fSourceData && fSearchTarget.contains(TSearchTarget::stKeywordsLW)) {
    snap->hasPageList = true;
    const TPageList& pages = fSourceData->pageInfos();
    snap->pages.reserve(static_cast<std::size_t>(pages.count()));
    for (int i = 0; i < pages.count(); ++i) {
      const TPageInfo* page = pages.pageInfoFromIndex(i);
      if (!page) continue;
      snap->pages.push_back({page->seitenNummer(), page->doppelSeite(), page->fileNameLoRes(), page->keywords()});
    }
  }
  fSnapshot = std::move(snap);
  start();
}

void TSearchThread::stop() {
  terminateAndWait();
  if (fSnapshot) mainLoop().removeMessages(fSnapshot->target, WM_SEARCHTHREAD_START, WM_SEARCHTHREAD_DONE);
}

bool TSearchThread::matchesAll(std::string_view text, const std::vector<std::string>& words) const {
  const std::string prepared = prepareText(text, fSnapshot->method);
  const bool wholeWord = fSnapshot->method.contains(TSearchMethod::smWholeWord);
  for (const std::string& word : words) {
    if (!findWord(prepared, word, wholeWord)) return false;
  }
  return true;
}

void TSearchThread::searchMaterials(const std::vector<std::string>& words) {
  const bool keyWords = fSnapshot->targets.contains(TSearchTarget::stKeyWords);
  const bool titles = fSnapshot->targets.contains(TSearchTarget::stTitel);
  std::string text;
  for (std::vector<Snapshot::Item>& list : fSnapshot->lists) {
    for (Snapshot::Item& item : list) {
      if (terminated()) return;
      text.clear();
      if (keyWords) text = item.keyWords;
      if (titles) {
        if (!text.empty()) text += ' ';
        text += item.title;
      }
      if (!matchesAll(text, words)) continue;
      postMessage(fSnapshot->target, WM_SEARCHTHREAD_FOUND, 0, 0, sys::OwnedPayload(std::move(item.hit)));
    }
  }
}

void TSearchThread::searchPages(const std::vector<std::string>& words) {
  for (const Snapshot::Page& page : fSnapshot->pages) {
    if (terminated()) return;
    if (!matchesAll(page.keywords, words)) continue;
    auto item = std::make_unique<TMatItem>(0);
    item->setTyp(TMatType::mtOhne);
    item->assignedPages().add(page.number);
    // Built piecewise: GCC 12 reports a false -Wrestrict on "literal" + string at -O2.
    std::string title = "SB S. ";
    title.append(std::to_string(page.number));
    if (page.doubled) {
      const int32_t other = page.number % 2 != 0 ? page.number - 1 : page.number + 1;
      item->assignedPages().add(other);
      title.append("/").append(std::to_string(other));
    }
    item->setTitle(title);
    item->setThumbnail(page.preview);
    item->setFileName(page.preview);
    item->setKeyWords(page.keywords);
    postMessage(fSnapshot->target, WM_SEARCHTHREAD_FOUND, 0, 1, sys::OwnedPayload(std::move(item)));
  }
}

void TSearchThread::Execute() {
  if (!fSnapshot) return;
  postMessage(fSnapshot->target, WM_SEARCHTHREAD_START, 0, 0);
  try {
    // The words as the test compares them (upper-cased unless case counts).
    std::vector<std::string> words = searchWords(fSnapshot->text, fSnapshot->method);
    if (!fSnapshot->method.contains(TSearchMethod::smCaseSensitiv)) {
      for (std::string& word : words) word = sys::toUpper(word);
    }
    if (!words.empty()) {
      if (!fSnapshot->lists.empty()) searchMaterials(words);
      if (fSnapshot->hasPageList) searchPages(words);
    }
  } catch (...) {
    // The search ends early; the hits posted so far stay with the receiver.
  }
  // Refused after a stop request, so a stopped search ends without DONE.
  postMessage(fSnapshot->target, WM_SEARCHTHREAD_DONE, 0, 0);
}

}  // namespace catalog
