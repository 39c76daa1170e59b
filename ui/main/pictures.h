// The main window's small pictures, drawn in code: view-mode symbols in
// four colour sets, page-turn arrows, scroll chevrons, the page-turn
// buttons over the preview and the imprints' word marks.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace ui::pictures {

// View-mode picture i (0..15): four sets of big, medium, small, details;
// set 0 for the title selection and the primary-school layout, 1 for
// Maubrecht, 2 for Oderlin, 3 for Tramwick.
QPixmap viewMode(int index);
// A left or right arrow of the given size, grey when disabled.
QPixmap pageArrow(bool next, int size, bool enabled);
// A chevron pointing up or down (16 x 12) for the tree's scroll buttons.
QPixmap scrollChevron(bool down);
// The symbol of "Titel-Auswahl": a shelf of books.
QPixmap titleSelect();
// The symbol of "Vollbild": a screen with four corner arrows (24 x 24).
QPixmap fullScreen();
// The half-transparent page-turn button drawn over a preview's edge.
QImage pageTurnButton(bool next);
// A word mark of an imprint in its colour.
QPixmap wordMark(const QString& text, const QColor& color, int height);

}  // namespace ui::pictures
