/*
 * Builds a fixed catalogue of demo content in memory: demoProducts returns three ProductContent
 * records, and each record carries one or more TitleContent values built by the per-title
 * functions in the anonymous namespace. Each title builder sets identity and display fields.
 * Installed titles also get a pool of general sentences and a tree of Section chapters, assembled
 * from nested calls to leaf and group. ISBNs are written as twelve-digit bases, and
 * isbnWithCheckDigit appends the check digit, so a base can be edited without working out the
 * digit by hand. No state is shared between calls, and every call rebuilds all values from
 * scratch.
 */
#include "tools/demo/demo_content.h"

namespace demo {

namespace {

using F = FigureKind;

// Builds a section without children. Each parameter is taken by value and moved into the matching
// Section field, so the temporaries passed by the tables below are moved rather than copied. tasks
// and answers are stored exactly as given, and nothing checks that they have the same length.
// Every leaf in this file does pair task i with answer i, so editing one list means editing the
// other.
Section leaf(std::string chap, std::string title, std::vector<std::string> text, std::string keywords, F figure,
             std::string caption, std::string merke, std::vector<std::string> tasks,
             std::vector<std::string> answers) {
  // Starts from a default Section, so any field not assigned below, such as children, keeps the
  // default that the Section type gives it.
  Section s;
  s.chap = std::move(chap);
  s.title = std::move(title);
  s.text = std::move(text);
  s.keywords = std::move(keywords);
  s.figure = figure;
  s.caption = std::move(caption);
  // merke, tasks and answers are the three fields that group passes empty, so only leaf sections
  // carry content in them.
  s.merke = std::move(merke);
  s.tasks = std::move(tasks);
  s.answers = std::move(answers);
  return s;
}

// Builds a section that owns child sections. It reuses leaf for the shared fields and then moves
// the children in. A child may itself be a group, as in section 1.3 of the first title, which
// gives up to three levels of nesting in the data here.
Section group(std::string chap, std::string title, std::vector<std::string> text, std::string keywords, F figure,
              std::string caption, std::vector<Section> children) {
  // The three empty braces value-initialise merke, tasks and answers to an empty string and two
  // empty vectors, so a group never has its own summary, tasks or answers.
  Section s = leaf(std::move(chap), std::move(title), std::move(text), std::move(keywords), figure,
                   std::move(caption), {}, {}, {});
  // Assigning after leaf returns replaces the empty children vector that leaf left in place. The
  // argument vector is moved, so the caller's list is consumed.
  s.children = std::move(children);
  return s;
}

// Returns the first biology title, which is fully populated: identity and display fields, then the
// sentence pool, then a tree of four top-level chapter groups.
TitleContent biologie56() {
  TitleContent t;
  // A short code that differs for each title in this file: bio56, bio78, phy78 and sach3.
  t.code = "bio56";
  t.title = "Biologie heute 5/6";
  t.subtitle = "Gymnasium Bayern und Baden-Württemberg";
  t.level = "Klasse 5/6";
  // clevel holds the same grade range as level in compact form, "5-6" beside the display text
  // "Klasse 5/6".
  t.clevel = "5-6";
  // The base holds twelve digits, weighted 1, 3, 1, 3 and so on: 9+21+8+9+1+6+3+12+5+18+7+0 = 99,
  // so the check digit is (10 − 9) % 10 = 1 and the stored value is 978-3-12-345670-1.
  t.isbn = isbnWithCheckDigit("978-3-12-345670");
  // A comma-separated list of codes with no spaces. physik78 uses a single code.
  t.region = "BY,BW";
  // A brace-wrapped string. Each title in this file has a different one, and the two biology
  // titles differ only in their final character.
  t.guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3301}";
  // The titles in this file use layout values 1, 5 and 10. Both biology titles share 1.
  t.layout = 1;
  // Three components, each between 0 and 1 in every title here.
  t.accent = {0.16, 0.52, 0.28};
  // motif uses the same FigureKind values as the per-section figure field. In each installed title
  // it matches the figure of the first chapter.
  t.motif = F::cell;
  // Six general sentences that are not attached to any section. Each installed title in this file
  // supplies exactly six.
  t.pool = {
      "Biologinnen und Biologen beobachten genau, stellen Fragen und überprüfen ihre Vermutungen mit Versuchen.",
      "Alle Lebewesen stehen in Beziehung zu ihrer Umwelt und zu anderen Lebewesen.",
      "Viele Vorgänge in der Natur lassen sich erst erkennen, wenn man sie über längere Zeit verfolgt.",
      "Ein Protokoll hilft dir, Beobachtungen und Ergebnisse übersichtlich festzuhalten.",
      "Vergleiche helfen, Gemeinsamkeiten und Unterschiede zwischen Lebewesen zu erkennen.",
      "Modelle vereinfachen die Wirklichkeit, damit wir wichtige Zusammenhänge besser verstehen.",
  };
  // The chap strings are written by hand as dotted numbers that mirror the nesting ("1", "1.3",
  // "1.3.1"). Nothing checks or renumbers them, so moving a section means editing its chap and
  // those of all its descendants. Leaf text has three paragraphs and group text two. keywords is
  // one space-separated string rather than a list. Each leaf's figure and caption describe a
  // single illustration.
  t.chapters = {
      group("1", "Leben & Zellen",
            {"Pflanzen, Tiere und Menschen sind Lebewesen. Doch woran erkennt man eigentlich, dass etwas lebt?",
             "In diesem Kapitel lernst du die Kennzeichen des Lebendigen kennen und entdeckst mit dem Mikroskop die "
             "kleinsten Bausteine aller Lebewesen."},
            "Lebewesen Zelle Mikroskop", F::cell, "Zellen unter dem Mikroskop",
            {leaf("1.1", "Kennzeichen des Lebendigen",
                  {"Lebewesen bewegen sich, wachsen und pflanzen sich fort.",
                   "Sie nehmen Nährstoffe auf, geben Stoffe ab und reagieren auf Reize aus ihrer Umgebung.",
                   "Ein Stein zeigt keines dieser Merkmale, eine Kerze nur einige davon."},
                  "Kennzeichen Bewegung Wachstum Fortpflanzung Reizbarkeit Stoffwechsel", F::barChart,
                  "Wachstum einer Bohnenpflanze in einer Woche",
                  "Lebewesen zeigen alle Kennzeichen des Lebendigen: Bewegung, Reizbarkeit, Stoffwechsel, "
                  "Wachstum, Entwicklung und Fortpflanzung.",
                  {"Nenne die Kennzeichen des Lebendigen.",
                   "Begründe, warum eine Kerzenflamme kein Lebewesen ist."},
                  {"Bewegung, Reizbarkeit, Stoffwechsel, Wachstum, Entwicklung, Fortpflanzung.",
                   "Die Flamme wächst und braucht Sauerstoff, pflanzt sich aber nicht fort."}),
             leaf("1.2", "Das Mikroskop",
                  {"Mit dem Mikroskop kann man Dinge bis zu tausendfach vergrößert betrachten.",
                   "Das Licht durchstrahlt das Präparat und gelangt durch Objektiv und Okular in das Auge.",
                   "Die Gesamtvergrößerung ist das Produkt der Vergrößerungen von Objektiv und Okular."},
                  "Mikroskop Objektiv Okular Vergrößerung Präparat", F::lens, "Strahlengang durch eine Linse",
                  "Gesamtvergrößerung = Vergrößerung des Objektivs mal Vergrößerung des Okulars.",
                  {"Beschrifte die Teile des Mikroskops.",
                   "Berechne die Gesamtvergrößerung für ein 10er-Okular und ein 40er-Objektiv."},
                  {"Okular, Tubus, Objektiv, Objekttisch, Blende, Lichtquelle.", "10 mal 40 ergibt 400fach."}),
             group("1.3", "Zellen – Bausteine des Lebens",
                   {"Alle Lebewesen bestehen aus Zellen. Manche bestehen nur aus einer einzigen Zelle, der Mensch "
                    "aus vielen Billionen.",
                    "Pflanzenzellen und Tierzellen haben vieles gemeinsam, unterscheiden sich aber in einigen "
                    "Bestandteilen."},
                   "Zelle Zellkern Zellmembran", F::cell, "Aufbau einer Zelle",
                   {leaf("1.3.1", "Die Pflanzenzelle",
                         {"Die Pflanzenzelle ist von einer festen Zellwand umgeben.",
                          "In den Chloroplasten findet die Fotosynthese statt.",
                          "Die große Vakuole ist mit Zellsaft gefüllt und gibt der Zelle Festigkeit."},
                         "Pflanzenzelle Zellwand Chloroplast Vakuole", F::cell, "Pflanzenzelle im Modell",
                         "Nur Pflanzenzellen besitzen Zellwand, Chloroplasten und eine große Vakuole.",
                         {"Zeichne eine Zelle aus der Zwiebelhaut.", "Nenne drei Bestandteile der Pflanzenzelle."},
                         {"Sechseckige Zellen mit Zellkern und Zellwand.", "Zellwand, Zellkern, Vakuole."}),
                    leaf("1.3.2", "Die Tierzelle",
                         {"Tierzellen haben keine Zellwand, sondern nur eine dünne Zellmembran.",
                          "Der Zellkern steuert alle Vorgänge in der Zelle.",
                          "Mundschleimhautzellen lassen sich leicht mit einem Wattestäbchen gewinnen."},
                         "Tierzelle Zellmembran Zellkern Zellplasma", F::cell, "Zellen der Mundschleimhaut",
                         "Tierzellen bestehen aus Zellmembran, Zellplasma und Zellkern.",
                         {"Vergleiche Tierzelle und Pflanzenzelle in einer Tabelle."},
                         {"Beide: Zellkern, Zellplasma, Membran; nur Pflanze: Zellwand, Chloroplasten."})}),
             }),
      group("2", "Pflanzen",
            {"Pflanzen bilden die Grundlage für fast alles Leben auf der Erde.",
             "Du lernst den Bau einer Blütenpflanze kennen und erfährst, wie Pflanzen aus Licht, Wasser und "
             "Kohlenstoffdioxid Nährstoffe herstellen."},
            "Pflanze Blüte Blatt", F::plant, "Eine Blütenpflanze",
            {leaf("2.1", "Aufbau einer Blütenpflanze",
                  {"Eine Blütenpflanze gliedert sich in Wurzel, Sprossachse, Blätter und Blüte.",
                   "Die Wurzel verankert die Pflanze im Boden und nimmt Wasser mit Mineralstoffen auf.",
                   "Die Sprossachse leitet das Wasser bis in die Blätter."},
                  "Wurzel Sprossachse Laubblatt Blüte", F::plant, "Grundbauplan einer Blütenpflanze",
                  "Wurzel, Sprossachse, Laubblätter und Blüten sind die Grundorgane der Blütenpflanze.",
                  {"Beschrifte die Teile der Pflanze.", "Beschreibe die Aufgabe der Wurzel."},
                  {"Blüte, Laubblatt, Sprossachse, Wurzel.", "Sie hält die Pflanze fest und nimmt Wasser auf."}),
             leaf("2.2", "Das Laubblatt",
                  {"Laubblätter sind flach und breit, damit sie viel Licht einfangen können.",
                   "Die Blattadern leiten Wasser hinein und Nährstoffe hinaus.",
                   "Auf der Blattunterseite liegen die Spaltöffnungen."},
                  "Laubblatt Blattader Spaltöffnung", F::leaf, "Bau eines Laubblatts",
                  "Über die Spaltöffnungen tauscht das Blatt Gase mit der Luft aus.",
                  {"Sammle fünf verschiedene Blätter und presse sie.", "Ordne die Blätter nach ihrer Form."},
                  {"Herbarium anlegen.", "Zum Beispiel: gefiedert, gelappt, herzförmig."}),
             leaf("2.3", "Fotosynthese",
                  {"In den grünen Blättern stellt die Pflanze mit Hilfe des Sonnenlichts Traubenzucker her.",
                   "Dabei wird Sauerstoff frei, den Menschen und Tiere zum Atmen brauchen.",
                   "Ohne Licht findet keine Fotosynthese statt."},
                  "Fotosynthese Licht Sauerstoff Traubenzucker", F::lineGraph, "Sauerstoffbildung bei Licht",
                  "Kohlenstoffdioxid und Wasser werden mit Lichtenergie zu Traubenzucker und Sauerstoff.",
                  {"Erkläre den Versuch mit der Wasserpest.", "Warum ist die Fotosynthese für uns wichtig?"},
                  {"Im Licht steigen Sauerstoffbläschen auf.", "Sie liefert Sauerstoff und Nahrung."})}),
      group("3", "Lebensraum Wasser",
            {"Seen, Teiche und Bäche sind Lebensräume für viele Pflanzen und Tiere.",
             "Wasser ist in ständiger Bewegung zwischen Meer, Luft und Land."},
            "Wasser Teich Lebensraum", F::waterCycle, "Der Kreislauf des Wassers",
            {leaf("3.1", "Der Wasserkreislauf",
                  {"Die Sonne erwärmt das Wasser der Meere, es verdunstet und steigt als Wasserdampf auf.",
                   "In großer Höhe kühlt der Dampf ab und bildet Wolken.",
                   "Als Regen oder Schnee gelangt das Wasser zurück auf die Erde."},
                  "Wasserkreislauf Verdunstung Niederschlag Wolken", F::waterCycle, "Wasserkreislauf",
                  "Verdunstung, Kondensation und Niederschlag bilden den Wasserkreislauf.",
                  {"Beschreibe den Weg eines Wassertropfens.", "Nenne Formen des Niederschlags."},
                  {"Meer, Wolke, Regen, Fluss, Meer.", "Regen, Schnee, Hagel, Tau."}),
             leaf("3.2", "Leben im Teich",
                  {"Am Ufer wachsen Schilf und Rohrkolben, im flachen Wasser Seerosen.",
                   "Libellenlarven, Wasserläufer und Molche leben in und auf dem Wasser.",
                   "Jede Zone des Teiches bietet anderen Lebewesen Nahrung und Schutz."},
                  "Teich Ufer Libelle Seerose", F::barChart, "Tierarten in den Zonen eines Teiches",
                  "Ein Teich gliedert sich in Uferzone, Schwimmblattzone und Freiwasserzone.",
                  {"Ordne die Tiere den Zonen des Teiches zu."},
                  {"Wasserläufer: Oberfläche; Libellenlarve: Bodenzone."})}),
      group("4", "Der Mensch",
            {"Dein Körper braucht Nährstoffe, Sauerstoff und Bewegung.",
             "Hier erfährst du, wie Ernährung, Atmung und Blutkreislauf zusammenwirken."},
            "Mensch Ernährung Atmung", F::barChart, "Nährstoffe in Lebensmitteln",
            {leaf("4.1", "Gesunde Ernährung",
                  {"Kohlenhydrate und Fette liefern Energie, Eiweiße dienen dem Aufbau des Körpers.",
                   "Vitamine und Mineralstoffe braucht der Körper nur in kleinen Mengen.",
                   "Die Ernährungspyramide zeigt, wie viel man von jedem Lebensmittel essen sollte."},
                  "Ernährung Nährstoffe Vitamine Ernährungspyramide", F::barChart,
                  "Energiegehalt verschiedener Frühstücke",
                  "Eine ausgewogene Ernährung enthält alle Nährstoffe im richtigen Verhältnis.",
                  {"Stelle ein gesundes Frühstück zusammen.", "Begründe deine Auswahl."},
                  {"Vollkornbrot, Obst, Milch.", "Es liefert Kohlenhydrate, Vitamine und Eiweiß."}),
             leaf("4.2", "Atmung und Puls",
                  {"Beim Einatmen gelangt Sauerstoff über die Lunge in das Blut.",
                   "Das Herz pumpt das Blut durch den ganzen Körper.",
                   "Bei Anstrengung schlägt das Herz schneller und wir atmen tiefer."},
                  "Atmung Lunge Herz Puls Blutkreislauf", F::lineGraph, "Puls vor und nach dem Sport",
                  "Der Puls zeigt, wie oft das Herz in einer Minute schlägt.",
                  {"Miss deinen Puls in Ruhe und nach zehn Kniebeugen.", "Stelle die Werte in einem Diagramm dar."},
                  {"Etwa 80 in Ruhe, etwa 120 nach der Übung.", "Säulendiagramm mit zwei Säulen."})}),
  };
  // Returning the local by name moves it at worst, so the nested chapter vectors are not copied on
  // the way out.
  return t;
}

// The second title of the biology product: listed in the product file, but
// not installed on this computer.
TitleContent biologie78() {
  // Unlike biologie56, this builder assigns no pool and no chapters, so both stay empty for this
  // title.
  TitleContent t;
  t.code = "bio78";
  t.title = "Biologie heute 7/8";
  t.subtitle = "Gymnasium Bayern und Baden-Württemberg";
  t.level = "Klasse 7/8";
  t.clevel = "7-8";
  // Worked through the weights: 9+21+8+9+1+6+3+12+5+18+8+0 = 100. Then 100 % 10 is 0, and the
  // outer modulo turns 10 − 0 into a check digit of 0, giving 978-3-12-345680-0.
  t.isbn = isbnWithCheckDigit("978-3-12-345680");
  t.region = "BY,BW";
  t.guid = "{3F2504E0-4F89-11D3-9A0C-0305E82C3302}";
  // Shares layout 1 with biologie56, so the two biology titles match in this field as well as in
  // subtitle and region.
  t.layout = 1;
  // Set explicitly here. The other title builders never assign installed, so they keep whatever
  // default TitleContent gives it.
  t.installed = false;
  t.accent = {0.1, 0.45, 0.5};
  // A motif is still set although there are no chapters, so this value does not depend on any
  // section's figure.
  t.motif = F::leaf;
  return t;
}

// Returns the physics title. It follows the same pattern as biologie56, differs in its layout
// value and accent, and is the only title in this file that sets pdfPreviews.
TitleContent physik78() {
  TitleContent t;
  t.code = "phy78";
  t.title = "Physik entdecken 7/8";
  t.subtitle = "Realschule Nordrhein-Westfalen";
  t.level = "Klasse 7/8";
  t.clevel = "7-8";
  // 9+21+8+9+1+12+2+21+1+3+5+0 = 92, so the check digit is 10 − 2 = 8 and the stored value is
  // 978-3-14-271150-8.
  t.isbn = isbnWithCheckDigit("978-3-14-271150");
  // A single code with no comma, in the same format as the lists in the other titles.
  t.region = "NW";
  t.guid = "{8A1C44D2-0B7E-4E61-9F3A-5C2D7E81A402}";
  // Layout 5 is used by no other title in this file.
  t.layout = 5;
  // The only title here that assigns pdfPreviews. The others leave it at the TitleContent default.
  t.pdfPreviews = true;
  t.accent = {0.12, 0.33, 0.66};
  t.motif = F::circuit;
  // Six general sentences, the same count as the other installed titles. None is tied to a
  // section.
  t.pool = {
      "In der Physik planen wir Versuche, führen sie sorgfältig durch und werten die Messwerte aus.",
      "Eine Messgröße besteht immer aus einem Zahlenwert und einer Einheit.",
      "Sicherheit geht vor: Arbeite beim Experimentieren nur mit Batterien und kleinen Spannungen.",
      "Diagramme zeigen, wie eine Größe von einer anderen abhängt.",
      "Viele Geräte des Alltags nutzen physikalische Gesetze, die du in diesem Kapitel kennenlernst.",
      "Vermute zuerst, was passieren wird, und überprüfe deine Vermutung dann im Versuch.",
  };
  // Four top-level groups again. Chapter 1 holds the nested group 1.3 with two leaves, and chap
  // strings must be kept consistent by hand as in the first title. Tasks and answers stay pairwise
  // aligned, with one answer per task.
  t.chapters = {
      group("1", "Elektrizität",
            {"Ohne elektrischen Strom funktionieren weder Licht noch Computer noch Kühlschrank.",
             "Du baust eigene Stromkreise und lernst, Stromstärke und Spannung zu messen."},
            "Strom Stromkreis Elektrizität", F::circuit, "Ein einfacher Stromkreis",
            {leaf("1.1", "Der einfache Stromkreis",
                  {"Eine Lampe leuchtet nur, wenn der Stromkreis geschlossen ist.",
                   "Ein Stromkreis besteht aus Quelle, Leitungen, Schalter und Verbraucher.",
                   "Mit einem Schalter kann man den Stromkreis öffnen und schließen."},
                  "Stromkreis Schalter Lampe Batterie", F::circuit, "Schaltplan eines einfachen Stromkreises",
                  "Strom fließt nur in einem geschlossenen Stromkreis.",
                  {"Zeichne den Schaltplan einer Taschenlampe.", "Warum leuchtet die Lampe bei offenem Schalter nicht?"},
                  {"Batterie, Schalter, Lampe in Reihe.", "Der Stromkreis ist unterbrochen."}),
             leaf("1.2", "Leiter und Isolatoren",
                  {"Metalle leiten den elektrischen Strom gut.",
                   "Kunststoff, Glas und trockenes Holz leiten ihn nicht; man nennt sie Isolatoren.",
                   "Kabel bestehen aus einem Kupferdraht mit einer Hülle aus Kunststoff."},
                  "Leiter Isolator Metall Kunststoff", F::barChart, "Leitfähigkeit verschiedener Stoffe",
                  "Leiter lassen den Strom durch, Isolatoren nicht.",
                  {"Prüfe fünf Gegenstände mit dem Leitungsprüfer.", "Ordne sie in eine Tabelle ein."},
                  {"Büroklammer, Münze leiten; Radiergummi, Glas nicht.", "Tabelle mit zwei Spalten."}),
             group("1.3", "Stromstärke und Spannung",
                   {"Die Stromstärke gibt an, wie viel Ladung in einer Sekunde durch den Leiter fließt.",
                    "Die Spannung ist der Antrieb des Stroms."},
                   "Stromstärke Spannung Ampere Volt", F::lineGraph, "Kennlinie eines Drahtes",
                   {leaf("1.3.1", "Die Stromstärke messen",
                         {"Die Stromstärke misst man mit einem Amperemeter in Ampere.",
                          "Das Messgerät wird in Reihe in den Stromkreis geschaltet.",
                          "An jeder Stelle eines unverzweigten Stromkreises ist die Stromstärke gleich."},
                         "Stromstärke Amperemeter Ampere Reihenschaltung", F::barChart,
                         "Messwerte an drei Stellen eines Stromkreises",
                         "Das Amperemeter wird immer in Reihe geschaltet.",
                         {"Miss die Stromstärke vor und hinter der Lampe."},
                         {"Beide Werte sind gleich, zum Beispiel 0,2 A."}),
                    leaf("1.3.2", "Die elektrische Spannung",
                         {"Die Spannung misst man mit einem Voltmeter in Volt.",
                          "Das Voltmeter wird parallel zum Bauteil geschaltet.",
                          "Eine Flachbatterie hat eine Spannung von 4,5 Volt."},
                         "Spannung Voltmeter Volt Parallelschaltung", F::lineGraph, "Spannung und Stromstärke",
                         "Je größer die Spannung, desto größer die Stromstärke.",
                         {"Miss die Spannung an einer Lampe.", "Zeichne ein Diagramm aus deinen Messwerten."},
                         {"Etwa 4 V.", "Eine steigende Gerade."})}),
             }),
      group("2", "Magnetismus",
            {"Magnete ziehen Gegenstände aus Eisen an, ohne sie zu berühren.",
             "Du erforschst die Pole eines Magneten und sein Magnetfeld."},
            "Magnet Pol Magnetfeld", F::magnet, "Feldlinien eines Stabmagneten",
            {leaf("2.1", "Dauermagnete",
                  {"Jeder Magnet hat einen Nordpol und einen Südpol.",
                   "Gleichnamige Pole stoßen sich ab, ungleichnamige ziehen sich an.",
                   "Eisen, Nickel und Cobalt werden von Magneten angezogen."},
                  "Dauermagnet Nordpol Südpol Eisen", F::magnet, "Stabmagnet mit Nord- und Südpol",
                  "Gleichnamige Pole stoßen sich ab, ungleichnamige Pole ziehen sich an.",
                  {"Prüfe, welche Gegenstände ein Magnet anzieht.", "Was geschieht, wenn man einen Magneten teilt?"},
                  {"Nagel und Schraube, nicht aber Alufolie.", "Es entstehen zwei neue Magnete."}),
             leaf("2.2", "Das Magnetfeld",
                  {"Um einen Magneten herum wirkt eine Kraft: das Magnetfeld.",
                   "Eisenfeilspäne machen die Feldlinien sichtbar.",
                   "Auch die Erde ist von einem Magnetfeld umgeben; danach richtet sich der Kompass."},
                  "Magnetfeld Feldlinien Kompass Erdmagnetfeld", F::magnet, "Feldlinienbild",
                  "Feldlinien verlaufen außerhalb des Magneten vom Nordpol zum Südpol.",
                  {"Streue Eisenfeilspäne auf ein Blatt über einem Magneten.", "Zeichne das Feldlinienbild."},
                  {"Die Späne ordnen sich in Linien.", "Bögen von Pol zu Pol."})}),
      group("3", "Optik",
            {"Licht breitet sich geradlinig aus und lässt sich mit Linsen lenken.",
             "Du untersuchst Schatten, Spiegel und Linsen."},
            "Licht Optik Linse", F::lens, "Lichtbündel an einer Sammellinse",
            {leaf("3.1", "Licht und Schatten",
                  {"Licht breitet sich von einer Lichtquelle geradlinig in alle Richtungen aus.",
                   "Hinter einem undurchsichtigen Körper entsteht ein Schatten.",
                   "Je näher der Körper an der Lampe steht, desto größer wird sein Schatten."},
                  "Licht Schatten Lichtquelle Lichtstrahl", F::lineGraph, "Schattengröße und Abstand",
                  "Licht breitet sich geradlinig aus.",
                  {"Erkläre, wie eine Mondfinsternis entsteht."},
                  {"Die Erde steht zwischen Sonne und Mond."}),
             leaf("3.2", "Linsen und Bilder",
                  {"Eine Sammellinse bündelt parallele Lichtstrahlen im Brennpunkt.",
                   "Lupe, Fotoapparat und das menschliche Auge nutzen Sammellinsen.",
                   "Der Abstand zwischen Linse und Brennpunkt heißt Brennweite."},
                  "Sammellinse Brennpunkt Brennweite Lupe", F::lens, "Strahlengang an der Sammellinse",
                  "Parallele Strahlen treffen sich hinter der Sammellinse im Brennpunkt F.",
                  {"Bestimme die Brennweite einer Lupe mit Sonnenlicht.", "Wo wird die Sammellinse im Alltag genutzt?"},
                  {"Etwa 10 cm.", "Brille, Kamera, Projektor."})}),
      group("4", "Wärme",
            {"Wärme und Temperatur begegnen uns täglich: beim Kochen, beim Wetter und im eigenen Körper.",
             "Du lernst, Temperaturen zu messen und die Ausbreitung von Wärme zu verstehen."},
            "Wärme Temperatur", F::thermometer, "Flüssigkeitsthermometer",
            {leaf("4.1", "Temperatur messen",
                  {"Mit einem Thermometer misst man die Temperatur in Grad Celsius.",
                   "Die Flüssigkeit im Thermometer dehnt sich beim Erwärmen aus.",
                   "Wasser gefriert bei 0 Grad Celsius und siedet bei 100 Grad Celsius."},
                  "Thermometer Temperatur Celsius Gefrierpunkt Siedepunkt", F::thermometer,
                  "Fixpunkte der Celsius-Skala",
                  "Die Celsius-Skala hat die Fixpunkte 0 °C und 100 °C.",
                  {"Lies die Temperatur am Thermometer ab.", "Miss die Temperatur im Klassenzimmer."},
                  {"Zum Beispiel 21 °C.", "Etwa 20 bis 22 °C."}),
             leaf("4.2", "Wärme breitet sich aus",
                  {"Wärme wird durch Leitung, Strömung und Strahlung übertragen.",
                   "Metalle leiten die Wärme besonders gut.",
                   "Warme Luft steigt nach oben, kalte Luft sinkt nach unten."},
                  "Wärmeleitung Wärmeströmung Wärmestrahlung", F::lineGraph, "Abkühlung von heißem Wasser",
                  "Wärme wird durch Leitung, Strömung und Strahlung transportiert.",
                  {"Warum hat ein Kochtopf einen Griff aus Kunststoff?"},
                  {"Kunststoff leitet die Wärme schlecht."})}),
  };
  // Returned by value like the other builders, so each call of demoProducts gets an independent
  // copy of the whole tree.
  return t;
}

// Returns the primary-school title: a single grade, layout 10, and a chapter tree whose nested
// group sits under chapter 2 instead of chapter 1.
TitleContent sachunterricht3() {
  TitleContent t;
  t.code = "sach3";
  t.title = "Kompass Sachunterricht 3";
  t.subtitle = "Grundschule Hessen und Rheinland-Pfalz";
  t.level = "Klasse 3";
  // Here clevel holds a single grade, "3", rather than a range with a hyphen, so code reading it
  // cannot assume a range.
  t.clevel = "3";
  // 9+21+8+9+0+18+0+24+2+6+1+9 = 107, so 107 % 10 = 7 gives a check digit of 3 and the stored
  // value is 978-3-06-082213-3.
  t.isbn = isbnWithCheckDigit("978-3-06-082213");
  t.region = "HE,RP";
  t.guid = "{C5D1F7A0-2E4B-4A8C-B1D3-7F60A9E2B503}";
  // The largest layout value among the three titles.
  t.layout = 10;
  t.accent = {0.85, 0.42, 0.1};
  t.motif = F::plant;
  // Unlike the other pools, these sentences are phrased as direct instructions, but there are
  // still exactly six.
  t.pool = {
      "Schau genau hin und schreibe auf, was du siehst.",
      "Sprecht in der Gruppe über eure Ideen.",
      "Probiere es selbst aus und vergleiche mit deinem Partner.",
      "Male ein Bild und beschrifte es.",
      "Frage zu Hause nach, wie es früher war.",
      "Sammelt eure Ergebnisse auf einem Plakat.",
  };
  // Chapter 2 holds the nested group 2.3 with two leaves. Several leaves here have a single task
  // and answer. Their counts still match, which keeps task i and answer i aligned.
  t.chapters = {
      group("1", "Pflanzen im Jahreslauf",
            {"Im Frühling blühen die ersten Blumen, im Herbst fallen die Blätter.",
             "Wir beobachten Pflanzen das ganze Jahr über."},
            "Pflanzen Jahreszeiten", F::plant, "Eine Tulpe",
            {leaf("1.1", "Teile einer Pflanze",
                  {"Jede Pflanze hat eine Wurzel, einen Stängel und Blätter.",
                   "Viele Pflanzen haben auch eine Blüte.",
                   "Die Wurzel holt Wasser aus der Erde."},
                  "Wurzel Stängel Blatt Blüte", F::plant, "Die Teile einer Pflanze",
                  "Wurzel, Stängel, Blatt und Blüte sind die Teile einer Pflanze.",
                  {"Beschrifte die Pflanze.", "Welche Aufgabe hat die Wurzel?"},
                  {"Blüte, Blatt, Stängel, Wurzel.", "Sie holt Wasser aus dem Boden."}),
             leaf("1.2", "Vom Samen zur Pflanze",
                  {"Aus einem kleinen Samen wächst eine neue Pflanze.",
                   "Der Samen braucht Wasser, Wärme und Luft zum Keimen.",
                   "Wir säen Kresse und messen jeden Tag, wie hoch sie ist."},
                  "Samen Keimen Kresse Wachstum", F::barChart, "So wächst die Kresse",
                  "Samen brauchen Wasser, Wärme und Luft, um zu keimen.",
                  {"Säe Kresse auf Watte.", "Miss jeden Tag die Höhe."},
                  {"Nach zwei Tagen keimt die Kresse.", "Am fünften Tag etwa 3 cm."})}),
      group("2", "Wasser ist Leben",
            {"Ohne Wasser können Menschen, Tiere und Pflanzen nicht leben.",
             "Wir erforschen, woher das Wasser kommt und was im Wasser schwimmt."},
            "Wasser", F::waterCycle, "Der Weg des Wassers",
            {leaf("2.1", "Der Weg des Wassers",
                  {"Die Sonne erwärmt das Wasser, es steigt als Dampf nach oben.",
                   "Aus dem Dampf werden Wolken.",
                   "Aus den Wolken fällt Regen auf die Erde."},
                  "Wasserkreislauf Regen Wolken Sonne", F::waterCycle, "Der Kreislauf des Wassers",
                  "Das Wasser ist immer unterwegs: vom Meer in die Wolken und zurück.",
                  {"Erzähle den Weg eines Regentropfens."},
                  {"Meer, Dampf, Wolke, Regen, Bach, Meer."}),
             leaf("2.2", "Wasser sparen",
                  {"Jeder Mensch braucht am Tag viele Liter Wasser.",
                   "Beim Duschen braucht man weniger Wasser als beim Baden.",
                   "Beim Zähneputzen soll der Wasserhahn zu sein."},
                  "Wasser sparen Duschen Baden Liter", F::barChart, "So viel Wasser brauchen wir am Tag",
                  "Wer Wasser spart, schützt die Umwelt.",
                  {"Wie kannst du Wasser sparen? Schreibe drei Tipps auf."},
                  {"Duschen statt baden, Hahn zudrehen, Regenwasser für Blumen."}),
             group("2.3", "Schwimmen und Sinken",
                   {"Manche Dinge schwimmen, andere gehen unter.",
                    "Wir probieren es mit vielen Gegenständen aus."},
                   "Schwimmen Sinken", F::barChart, "Was schwimmt?",
                   {leaf("2.3.1", "Was schwimmt, was sinkt?",
                         {"Ein Korken schwimmt, ein Stein sinkt.",
                          "Knete sinkt als Kugel, als Schiffchen schwimmt sie.",
                          "Es kommt auf das Material und die Form an."},
                         "Korken Stein Knete Material Form", F::barChart, "Versuchsergebnisse",
                         "Ob etwas schwimmt, hängt vom Material und von der Form ab.",
                         {"Sammle zehn Dinge und vermute, ob sie schwimmen."},
                         {"Holz, Korken und Plastik schwimmen; Münze und Stein sinken."}),
                    leaf("2.3.2", "Wir bauen ein Boot",
                         {"Aus Alufolie kann man ein Boot falten.",
                          "Wir legen Murmeln hinein, bis es sinkt.",
                          "Ein breites Boot trägt mehr Murmeln."},
                         "Boot Alufolie Murmeln", F::barChart, "So viele Murmeln trägt das Boot",
                         "Breite Boote tragen mehr Last.",
                         {"Baue ein Boot und zähle die Murmeln."},
                         {"Zum Beispiel 14 Murmeln."})}),
             }),
      group("3", "Wetter",
            {"Jeden Tag ist das Wetter anders.",
             "Wir messen die Temperatur und führen ein Wettertagebuch."},
            "Wetter Temperatur", F::thermometer, "Ein Thermometer",
            {leaf("3.1", "Das Thermometer",
                  {"Mit dem Thermometer messen wir, wie warm oder kalt es ist.",
                   "Die rote Flüssigkeit steigt, wenn es wärmer wird.",
                   "Wir lesen die Temperatur in Grad Celsius ab."},
                  "Thermometer Grad Celsius warm kalt", F::thermometer, "Temperatur ablesen",
                  "Die Temperatur wird in Grad Celsius (°C) gemessen.",
                  {"Lies die Temperatur ab.", "Miss draußen und drinnen."},
                  {"18 °C.", "Draußen 8 °C, drinnen 21 °C."}),
             leaf("3.2", "Wetter beobachten",
                  {"Im Wettertagebuch schreiben wir jeden Tag das Wetter auf.",
                   "Wir zeichnen Sonne, Wolken, Regen oder Schnee.",
                   "Am Ende der Woche vergleichen wir die Temperaturen."},
                  "Wettertagebuch Sonne Regen Wolken", F::lineGraph, "Temperaturen einer Woche",
                  "Im Wettertagebuch halten wir das Wetter jeden Tag fest.",
                  {"Führe eine Woche lang ein Wettertagebuch."},
                  {"Montag Sonne 12 °C, Dienstag Regen 9 °C, ..."})}),
      group("4", "Strom im Alltag",
            {"Strom brauchen wir für Licht, Radio und Computer.",
             "Wir bauen einen Stromkreis und lernen, sicher mit Strom umzugehen."},
            "Strom Alltag", F::circuit, "Ein Stromkreis mit Lampe",
            {leaf("4.1", "Der Stromkreis",
                  {"Eine Lampe leuchtet, wenn der Strom im Kreis fließen kann.",
                   "Dazu brauchen wir eine Batterie, Kabel und eine Lampe.",
                   "Mit einem Schalter können wir die Lampe an- und ausschalten."},
                  "Stromkreis Batterie Kabel Lampe Schalter", F::circuit, "Unser Stromkreis",
                  "Der Strom fließt nur im geschlossenen Kreis.",
                  {"Baue einen Stromkreis mit Schalter."},
                  {"Batterie, Kabel, Schalter, Lampe."}),
             leaf("4.2", "Sicher mit Strom",
                  {"Strom aus der Steckdose ist gefährlich.",
                   "Fasse niemals in eine Steckdose.",
                   "Experimentiere nur mit Batterien."},
                  "Sicherheit Steckdose Batterie", F::circuit, "Regeln für den Umgang mit Strom",
                  "Experimente machen wir nur mit Batterien, nie mit der Steckdose.",
                  {"Male ein Plakat mit Regeln für den Umgang mit Strom."},
                  {"Nicht in die Steckdose fassen, Kabel nicht knicken."})}),
  };
  // Returned by value. No state is kept, so a second call rebuilds the same content.
  return t;
}

}  // namespace

// Appends an ISBN-13 style check digit to the given text. Digits are weighted alternately 1 and 3,
// starting with 1, and the check digit is the amount that brings the sum up to the next multiple
// of ten. The input string is returned unchanged, followed by a hyphen and the digit. For example,
// "978-3-12-345600" sums to 92 and becomes "978-3-12-345600-8". An input with no digits sums to 0,
// so the function returns the input followed by "-0".
std::string isbnWithCheckDigit(const std::string& first15) {
  // position counts digits only, not characters. This is what makes the 1/3 weights follow digit
  // order even though the input contains hyphens.
  int sum = 0, position = 0;
  for (const char c : first15) {
    // Hyphens and any other non-digit characters are skipped without advancing position. The base
    // can therefore be grouped in any way, and "978-3-12" weights its digits exactly as "978312"
    // would.
    if (c < '0' || c > '9') continue;
    // The post-increment reads the old position: the first digit has position 0, so it is weighted
    // 1, the second 3, the third 1, and so on. More than twelve digits would simply keep
    // alternating.
    sum += (c - '0') * (position++ % 2 ? 3 : 1);
  }
  // The outer % 10 handles sums that are already multiples of ten. For example, a sum of 100 gives
  // 10 − 0 = 10, and the outer modulo turns that into 0, so the result is always a single digit.
  return first15 + "-" + std::to_string((10 - sum % 10) % 10);
}

// Returns three products, each listing its titles in the order set below. The products are built
// fresh on every call, so callers may modify the result freely.
std::vector<ProductContent> demoProducts() {
  // Three default-constructed products. The references taken below point into this vector's
  // storage and stay valid only because the vector is never resized afterwards. Adding an element
  // before the last reference is used would leave them dangling.
  std::vector<ProductContent> products(3);
  ProductContent& bio = products[0];
  // Each product has a distinct file name.
  bio.file = "biologie-heute.xml";
  bio.title = "Biologie heute";
  // 9+21+8+9+1+6+3+12+5+18+0+0 = 92, so the check digit is 8 and the stored value is
  // 978-3-12-345600-8.
  bio.isbn = isbnWithCheckDigit("978-3-12-345600");
  bio.vendorName = "Maubrecht Verlag";
  // The folder value ends with a slash, as in the other two products, and a new product should
  // keep the same form.
  bio.vendorFolder = "maubrecht/";
  // vendor, tor and sfotype are plain integers taken as given. Each product here uses a different
  // value for each of them.
  bio.vendor = 1;
  bio.tor = 2;
  bio.sfotype = 5;
  // Stored as a string rather than a number.
  bio.edition = "2011";
  // The escaped "\\n" in the source puts a backslash followed by the letter n into the string, not
  // a newline. Line breaks therefore stay as two-character sequences for whatever reads this
  // field, and each following line begins with a space.
  bio.address = "Maubrecht Verlag GmbH\\n Lindenallee 12\\n 70178 Stuttgart";
  // The two titles come from separate builder calls. The installed title is listed first and the
  // one marked as not installed second.
  bio.titles = {biologie56(), biologie78()};

  ProductContent& phy = products[1];
  phy.file = "physik-entdecken.xml";
  phy.title = "Physik entdecken";
  // 9+21+8+9+1+12+2+21+1+3+0+0 = 87, so the check digit is 10 − 7 = 3 and the stored value is
  // 978-3-14-271100-3.
  phy.isbn = isbnWithCheckDigit("978-3-14-271100");
  phy.vendorName = "Tramwick Schulbuch";
  phy.vendorFolder = "tramwick/";
  phy.vendor = 4;
  phy.tor = 3;
  phy.sfotype = 4;
  phy.edition = "2012";
  phy.address = "Tramwick Schulbuchverlag\\n Am Hafen 3\\n 38100 Braunschweig";
  // This product holds a single title, built fresh by physik78.
  phy.titles = {physik78()};

  ProductContent& sach = products[2];
  sach.file = "kompass-sachunterricht.xml";
  sach.title = "Kompass Sachunterricht";
  // 9+21+8+9+0+18+0+24+2+6+0+0 = 97, so the check digit is 3 and the stored value is
  // 978-3-06-082200-3.
  sach.isbn = isbnWithCheckDigit("978-3-06-082200");
  sach.vendorName = "Oderlin Grundschule";
  sach.vendorFolder = "oderlin/";
  sach.vendor = 2;
  sach.tor = 5;
  sach.sfotype = 2;
  sach.edition = "2013";
  // Uses the same escaped line separators as the other addresses, with a space after each.
  sach.address = "Oderlin Verlag\\n Mühlenweg 7\\n 10115 Berlin";
  // This product also holds a single title.
  sach.titles = {sachunterricht3()};
  // The references above are not used after this point, so returning the vector by value moves it
  // out with all three products filled in.
  return products;
}

}  // namespace demo
