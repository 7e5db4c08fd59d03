#include "Components/SchemePalette.h"
#include "Components/Theme.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace velmo::app {
namespace {

// A page fills its background at construction, before it has a parent; it must follow the
// scheme its parent gives it afterwards, both ways.
TEST(SchemePaletteTest, AFilledBackgroundFollowsTheParentsScheme) {
    for (const auto& [first, then] : {std::pair{ColorScheme::light, ColorScheme::dark},
                                      std::pair{ColorScheme::dark, ColorScheme::light}}) {
        QWidget parent;
        SchemePalette::apply(&parent, first);
        auto* page = new QWidget;
        SchemePalette::fillWindowBackground(page);
        page->setParent(&parent);
        SchemePalette::apply(&parent, then);
        SchemePalette::fillWindowBackground(page);
        EXPECT_EQ(page->palette().color(QPalette::Window), Theme::windowBackground().resolved(then));
        EXPECT_EQ(SchemePalette::schemeOf(page), then);
    }
}

} // namespace
} // namespace velmo::app
