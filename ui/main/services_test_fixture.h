// A small catalog for the tests of searching, bookmarks, opening materials
// and the properties dialogs: one title with two materials lists whose key
// words hold "Bruch" and "Zahl" in a few materials, and a main window on it.
#pragma once

#include <gtest/gtest.h>

#include <sstream>

#include <QCoreApplication>
#include <QLabel>

#include "catalog/base/catalog_test_util.h"
#include "catalog/model/lehrwerk.h"
#include "catalog/model/lehrwerk_details.h"
#include "catalog/model/materialien.h"
#include "catalog/sys/jpeg_image.h"
#include "catalog/sys/special_folders.h"
#include "catalog/user/user_test_util.h"
#include "catalog/threads/search_thread.h"
#include "catalog/user/data_module.h"
#include "catalog/user/drive_sets.h"
#include "ui/dialogs/message_dlg_linux.h"
#include "ui/main/main_window.h"
#include "ui/platform/html_text.h"
#include "ui/platform/tab_control.h"
#include "ui/platform/modal_host.h"
#include "ui/platform/test_app.h"

namespace ui::testing {

constexpr const char* kServicesIsbn = "978-3-12-222222-2";
constexpr const char* kServicesGuid = "{11111111-2222-3333-4444-555555555555}";

// One material of the written lists.
struct TestMaterial {
  const char* title;
  const char* file;
  const char* page;
  const char* chapter;
  const char* keyWords;
  int type = 3;
};

class ServicesTest : public ::testing::Test, public platform::testing::WithApp {
 protected:
  void SetUp() override { newModule(); }
  void TearDown() override {
    window_.reset();
    TfrmMain::desktopOpener = nullptr;
    catalog::dModule = nullptr;
    module_.reset();
  }

  // A data module of its own on the temporary home, scanning "products".
  void newModule() {
    window_.reset();
    catalog::dModule = nullptr;
    module_.reset();
    catalog::TdModuleEnvironment e;
    e.folders = catalog::testing::homeFolders(tmp_.path("home"), tmp_.path("bin/"));
    e.workingFolder = tmp_.path("work/");
    e.scanFolders = {tmp_.path("products")};
    e.drives = drives_;
    module_ = std::make_unique<catalog::TdModule>(e);
    catalog::dModule = module_.get();
    TfrmMain::desktopOpener = [this](const QUrl& url, QString*) {
      opened_ << url.toString();
      return 0;
    };
  }

  static std::string jpeg(uint32_t colour, int w = 40, int h = 56) {
    catalog::sys::Bitmap24 bitmap(w, h);
    bitmap.fill(colour);
    return catalog::sys::encodeJpeg(bitmap, {.quality = 90});
  }

  static const std::vector<TestMaterial>& firstList() {
    static const std::vector<TestMaterial> list = {
        {"Brüche addieren", "m0.pdf", "3", "1.1", "Bruch Zahl Nenner"},
        {"Zahlenstrahl", "m1.jpg", "4", "1.2", "Zahl Strahl"},
        {"Bruch und Zahl", "m2 mit Leerzeichen.odt", "12", "2.1", "Zahl Bruch"},
        {"Verweis", "https://www.example.org/x.html", "5", "1.2", "Netz", 17},
        {"Fehlt", "fehlt.pdf", "6", "2.2", "Bruch"},
    };
    return list;
  }
  static const std::vector<TestMaterial>& secondList() {
    static const std::vector<TestMaterial> list = {
        {"Lösung Bruch", "l0.pdf", "3", "1.1", "Bruch Zahl"},
        {"Lösung Strahl", "l1.pdf", "4", "1.2", "Strahl"},
    };
    return list;
  }

  void writeList(int l, const std::vector<TestMaterial>& items) {
    const std::string isbn = kServicesIsbn;
    std::ostringstream list;
    list << "<arbeitsblaetter><guid value=\"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1B" << l << "}\"/><isbn value=\"" << isbn
         << "\"/><tabcaption value=\"" << (l == 0 ? "Arbeitsblätter" : "Lösungen") << "\"/><thumbpath value=\"" << isbn
         << "/thumbs/\"/><installdir value=\"" << tmp_.path("files/") << "\" default=\"files/\"/>";
    for (std::size_t i = 0; i < items.size(); ++i) {
      const TestMaterial& m = items[i];
      const std::string thumb = "t" + std::to_string(l) + std::to_string(i) + ".jpg";
      list << "<ab ichap=\"" << m.chapter << "\" page=\"" << m.page << "\" type=\"" << m.type
           << "\" flags=\"0\"><title>" << m.title << "</title><file>" << m.file << "</file><thumb>" << thumb
           << "</thumb><text>" << m.keyWords << "</text></ab>";
      tmp_.write("products/" + isbn + "/thumbs/" + thumb, jpeg(0x4080C0));
      const std::string file = m.file;
      if (file.rfind("http", 0) != 0 && file != "fehlt.pdf")
        tmp_.write("files/" + file, file.find(".jpg") != std::string::npos ? jpeg(0x00A000) : std::string("%PDF-1.4"));
    }
    list << "</arbeitsblaetter>";
    tmp_.write("products/" + isbn + "/m" + std::to_string(l) + ".xml", list.str());
  }

  void writeTitle(int layout) {
    const std::string isbn = kServicesIsbn;
    tmp_.write("products/product.xml",
               "<product><title>Produkt</title><vendor value=\"1\"/><isbn value=\"978-3-12-000000-0\"/>"
               "<installed state=\"1\"/>" + productExtra_ + "<region id=\"BY\"><title>Mathe 6</title><isbn value=\"" +
                   isbn + "\" state=\"1\"/><database file=\"t.xml\"/>" + regionExtra_ +
                   "<installed state=\"1\"/></region></product>");
    std::ostringstream book;
    book << "<book version=\"1.2\" layout=\"" << layout << "\" search-option=\"1\"><title>Mathe 6</title>"
         << "<isbn value=\"" << isbn << "\"/><guid value=\"" << kServicesGuid << "\"/><clevel value=\"6\"/>"
         << "<tabcaption value=\"Schülerbuch\"/>";
    for (int l = 0; l < 2; ++l) book << "<include file=\"m" << l << ".xml\" path=\"" << isbn << "/\" type=\"ab\"/>";
    book << bookExtra_;
    book << "<pagepreviews path=\"" << isbn << "/pages/\"><page value=\"front\" file=\"u1.jpg\" spred=\"0\"/>";
    for (int p = 1; p <= 14; ++p) {
      const std::string name = (p < 10 ? "00" : "0") + std::to_string(p) + ".jpg";
      book << "<page value=\"" << p << "\" file=\"" << name << "\" spred=\"0\"/>";
      if (p == 7) book << "<keywords>Bruch Zahl Seite</keywords>";
      tmp_.write("products/" + isbn + "/pages/" + name, jpeg(0x2060A0));
    }
    tmp_.write("products/" + isbn + "/pages/u1.jpg", jpeg(0x00A000));
    book << "</pagepreviews><treeview>"
         << R"(<item text="1 Brüche" chap="1" ichap="1" page="1" pagelast="6">
                 <item text="1.1 Anteile" chap="1.1" ichap="1.1" page="1" pagelast="3"/>
                 <item text="1.2 Zahlenstrahl" chap="1.2" ichap="1.2" page="4" pagelast="6"/>
               </item>
               <item text="2 Dezimalzahlen" chap="2" ichap="2" page="7" pagelast="14">
                 <item text="2.1 Stellenwerte" chap="2.1" ichap="2.1" page="7" pagelast="12"/>
                 <item text="2.2 Runden" chap="2.2" ichap="2.2" page="13" pagelast="14"/>
               </item>)"
         << "</treeview></book>";
    tmp_.write("products/t.xml", book.str());
    writeList(0, firstList());
    writeList(1, secondList());
  }

  TfrmMain& open(int layout = 1, QSize size = {1200, 800}) {
    newModule();
    writeTitle(layout);
    window_ = std::make_unique<TfrmMain>();
    window_->setBounds(QRect(QPoint(0, 0), size));
    window_->show();
    window_->openLehrwerk(0);
    return *window_;
  }

  // Handles events until the search has ended (or a generous limit passed).
  // Waits for the window's search to end; use as ASSERT_TRUE(waitForSearch(w)).
  ::testing::AssertionResult waitForSearch(TfrmMain& w) {
    return platform::testing::waitFor("the end of the search", 20000, [&] { return w.textSearcher == nullptr; });
  }

  // Runs a function while modal boxes are answered; returns their lines.
  QStringList boxLines(const std::function<void()>& action, int result = platform::Form::mrOk) {
    QStringList lines;
    platform::ModalHost host([&](platform::Form& form) {
      if (auto* box = dynamic_cast<TfrmHtmlBoxLinux*>(&form)) {
        lines << box->sTxtMsgCapation->text();
        lines << box->messageText->lines();
        lines << box->fMoreInfos;
      }
      form.setModalResult(result);
    });
    action();
    return lines;
  }

  // Added to the product element (disc names, for example).
  std::string productExtra_;
  // Added to the title's region element (its cover picture, for example).
  std::string regionExtra_;
  // Added to the title file after the materials includes.
  std::string bookExtra_;
  // The drives the data module sees; the system's when null.
  std::shared_ptr<const catalog::TDriveProvider> drives_;
  catalog::testing::TempFolder tmp_;
  std::unique_ptr<catalog::TdModule> module_;
  std::unique_ptr<TfrmMain> window_;
  QStringList opened_;
};

}  // namespace ui::testing
