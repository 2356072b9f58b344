#include "ui/shared/SymbolTable.h"

#include <QHash>

using namespace Qt::Literals::StringLiterals;

namespace kivora::ui {

namespace {

using Match = SymbolTable::Match;

// Every symbol name the views use, sorted, with the Bootstrap icon drawn for it. Rows marked
// generic have no icon of their meaning in the set and draw the neutral square.
const QList<SymbolTable::Entry> &rows()
{
    static const QList<SymbolTable::Entry> table {
        {u"airplane"_s, u"airplane"_s, Match::closest},
        {u"ant.fill"_s, u"bug-fill"_s, Match::closest},
        {u"apple.logo"_s, u"apple"_s, Match::closest},
        {u"archivebox"_s, u"archive"_s, Match::closest},
        {u"arrow.clockwise"_s, u"arrow-clockwise"_s, Match::closest},
        {u"arrow.counterclockwise"_s, u"arrow-counterclockwise"_s, Match::closest},
        {u"arrow.counterclockwise.circle"_s, u"arrow-counterclockwise"_s, Match::closest},
        {u"arrow.down"_s, u"arrow-down"_s, Match::closest},
        {u"arrow.down.circle"_s, u"arrow-down-circle"_s, Match::closest},
        {u"arrow.down.circle.fill"_s, u"arrow-down-circle-fill"_s, Match::closest},
        {u"arrow.down.to.line"_s, u"arrow-bar-down"_s, Match::closest},
        {u"arrow.right"_s, u"arrow-right"_s, Match::closest},
        {u"arrow.right.circle.fill"_s, u"arrow-right-circle-fill"_s, Match::closest},
        {u"arrow.triangle.2.circlepath"_s, u"arrow-repeat"_s, Match::closest},
        {u"arrow.triangle.2.circlepath.circle.fill"_s, u"arrow-repeat"_s, Match::closest},
        {u"arrow.triangle.swap"_s, u"arrow-left-right"_s, Match::closest},
        {u"arrow.trianglehead.clockwise"_s, u"arrow-clockwise"_s, Match::closest},
        {u"arrow.up.arrow.down"_s, u"arrow-down-up"_s, Match::closest},
        {u"arrow.up.circle"_s, u"arrow-up-circle"_s, Match::closest},
        {u"arrow.up.right"_s, u"arrow-up-right"_s, Match::closest},
        {u"arrow.uturn.backward"_s, u"reply"_s, Match::closest},
        {u"arrow.uturn.forward"_s, u"forward"_s, Match::closest},
        {u"bell"_s, u"bell"_s, Match::closest},
        {u"bell.badge.fill"_s, u"bell-fill"_s, Match::closest},
        {u"bell.slash"_s, u"bell-slash"_s, Match::closest},
        {u"bird.fill"_s, u"feather"_s, Match::closest},
        {u"bolt"_s, u"lightning"_s, Match::closest},
        {u"bolt.fill"_s, u"lightning-fill"_s, Match::closest},
        {u"book.fill"_s, u"book-fill"_s, Match::closest},
        {u"bookmark"_s, u"bookmark"_s, Match::closest},
        {u"brain.head.profile"_s, u"robot"_s, Match::closest},
        {u"calendar"_s, u"calendar"_s, Match::closest},
        {u"calendar.badge.clock"_s, u"calendar-event"_s, Match::closest},
        {u"captions.bubble"_s, u"badge-cc"_s, Match::closest},
        {u"car.fill"_s, u"car-front-fill"_s, Match::closest},
        {u"chart.bar"_s, u"bar-chart"_s, Match::closest},
        {u"checklist"_s, u"list-check"_s, Match::closest},
        {u"checkmark"_s, u"check-lg"_s, Match::closest},
        {u"checkmark.circle"_s, u"check-circle"_s, Match::closest},
        {u"checkmark.circle.fill"_s, u"check-circle-fill"_s, Match::closest},
        {u"checkmark.seal.fill"_s, u"patch-check-fill"_s, Match::closest},
        {u"checkmark.shield.fill"_s, u"shield-fill-check"_s, Match::closest},
        {u"checkmark.square.fill"_s, u"check-square-fill"_s, Match::closest},
        {u"chevron.down"_s, u"chevron-down"_s, Match::closest},
        {u"chevron.left"_s, u"chevron-left"_s, Match::closest},
        {u"chevron.right"_s, u"chevron-right"_s, Match::closest},
        {u"chevron.up"_s, u"chevron-up"_s, Match::closest},
        {u"chevron.up.chevron.down"_s, u"chevron-expand"_s, Match::closest},
        {u"circle"_s, u"circle"_s, Match::closest},
        {u"clock"_s, u"clock"_s, Match::closest},
        {u"clock.arrow.circlepath"_s, u"clock-history"_s, Match::closest},
        {u"clock.badge.xmark"_s, u"clock"_s, Match::closest},
        {u"cloud.fill"_s, u"cloud-fill"_s, Match::closest},
        {u"crown.fill"_s, u"gem"_s, Match::closest},
        {u"doc.badge.plus"_s, u"file-earmark-plus"_s, Match::closest},
        {u"doc.fill"_s, u"file-earmark-fill"_s, Match::closest},
        {u"doc.on.clipboard"_s, u"clipboard"_s, Match::closest},
        {u"doc.on.doc"_s, u"copy"_s, Match::closest},
        {u"doc.on.doc.fill"_s, u"files"_s, Match::closest},
        {u"doc.plaintext"_s, u"file-text"_s, Match::closest},
        {u"doc.text"_s, u"file-earmark-text"_s, Match::closest},
        {u"doc.text.magnifyingglass"_s, u"file-earmark-text"_s, Match::closest},
        {u"ellipsis"_s, u"three-dots"_s, Match::closest},
        {u"ellipsis.circle.fill"_s, u"three-dots"_s, Match::closest},
        {u"envelope"_s, u"envelope"_s, Match::closest},
        {u"envelope.badge.fill"_s, u"envelope-fill"_s, Match::closest},
        {u"exclamationmark.bubble"_s, u"chat-dots"_s, Match::closest},
        {u"exclamationmark.circle.fill"_s, u"exclamation-circle-fill"_s, Match::closest},
        {u"exclamationmark.icloud"_s, u"cloud-slash"_s, Match::closest},
        {u"exclamationmark.shield.fill"_s, u"shield-fill-exclamation"_s, Match::closest},
        {u"exclamationmark.triangle"_s, u"exclamation-triangle"_s, Match::closest},
        {u"exclamationmark.triangle.fill"_s, u"exclamation-triangle-fill"_s, Match::closest},
        {u"eye"_s, u"eye"_s, Match::closest},
        {u"eye.fill"_s, u"eye-fill"_s, Match::closest},
        {u"eye.trianglebadge.exclamationmark"_s, u"eye-slash"_s, Match::closest},
        {u"figure.and.child.holdinghands"_s, u"person-hearts"_s, Match::closest},
        {u"figure.stand"_s, u"person-standing"_s, Match::closest},
        {u"film"_s, u"film"_s, Match::closest},
        {u"film.fill"_s, u"film"_s, Match::closest},
        {u"film.stack"_s, u"collection-play"_s, Match::closest},
        {u"film.stack.fill"_s, u"collection-play-fill"_s, Match::closest},
        {u"fish.fill"_s, u"app"_s, Match::generic},
        {u"flame.fill"_s, u"fire"_s, Match::closest},
        {u"folder"_s, u"folder"_s, Match::closest},
        {u"folder.badge.gearshape"_s, u"folder"_s, Match::closest},
        {u"folder.badge.plus"_s, u"folder-plus"_s, Match::closest},
        {u"folder.fill"_s, u"folder-fill"_s, Match::closest},
        {u"folder.fill.badge.gearshape"_s, u"folder-fill"_s, Match::closest},
        {u"folder.fill.badge.plus"_s, u"folder-plus"_s, Match::closest},
        {u"gamecontroller.fill"_s, u"controller"_s, Match::closest},
        {u"gear"_s, u"gear"_s, Match::closest},
        {u"gearshape"_s, u"gear"_s, Match::closest},
        {u"gearshape.2"_s, u"gear-wide-connected"_s, Match::closest},
        {u"gift.fill"_s, u"gift-fill"_s, Match::closest},
        {u"globe"_s, u"globe"_s, Match::closest},
        {u"globe.americas.fill"_s, u"globe-americas-fill"_s, Match::closest},
        {u"hand.raised"_s, u"hand-index"_s, Match::closest},
        {u"hare.fill"_s, u"fast-forward-fill"_s, Match::closest},
        {u"headphones"_s, u"headphones"_s, Match::closest},
        {u"heart.fill"_s, u"heart-fill"_s, Match::closest},
        {u"hourglass"_s, u"hourglass"_s, Match::closest},
        {u"icloud"_s, u"cloud"_s, Match::closest},
        {u"icloud.fill"_s, u"cloud-fill"_s, Match::closest},
        {u"info.circle"_s, u"info-circle"_s, Match::closest},
        {u"info.circle.fill"_s, u"info-circle-fill"_s, Match::closest},
        {u"iphone"_s, u"phone"_s, Match::closest},
        {u"iphone.radiowaves.left.and.right"_s, u"phone-vibrate"_s, Match::closest},
        {u"keyboard"_s, u"keyboard"_s, Match::closest},
        {u"ladybug.fill"_s, u"bug-fill"_s, Match::closest},
        {u"leaf.fill"_s, u"leaf-fill"_s, Match::closest},
        {u"lightbulb.fill"_s, u"lightbulb-fill"_s, Match::closest},
        {u"line.3.horizontal"_s, u"list"_s, Match::closest},
        {u"line.3.horizontal.decrease"_s, u"filter"_s, Match::closest},
        {u"line.3.horizontal.decrease.circle"_s, u"filter-circle"_s, Match::closest},
        {u"link"_s, u"link"_s, Match::closest},
        {u"link.circle.fill"_s, u"link-45deg"_s, Match::closest},
        {u"list.bullet"_s, u"list-ul"_s, Match::closest},
        {u"list.bullet.clipboard.fill"_s, u"clipboard-fill"_s, Match::closest},
        {u"list.bullet.indent"_s, u"list-nested"_s, Match::closest},
        {u"list.bullet.rectangle"_s, u"card-list"_s, Match::closest},
        {u"lock"_s, u"lock"_s, Match::closest},
        {u"macwindow"_s, u"window"_s, Match::closest},
        {u"magnifyingglass"_s, u"search"_s, Match::closest},
        {u"magnifyingglass.circle"_s, u"search"_s, Match::closest},
        {u"magnifyingglass.circle.fill"_s, u"search"_s, Match::closest},
        {u"map"_s, u"map"_s, Match::closest},
        {u"medal.fill"_s, u"award-fill"_s, Match::closest},
        {u"minus"_s, u"dash-lg"_s, Match::closest},
        {u"minus.circle"_s, u"dash-circle"_s, Match::closest},
        {u"minus.circle.fill"_s, u"dash-circle-fill"_s, Match::closest},
        {u"moon.fill"_s, u"moon-fill"_s, Match::closest},
        {u"music.note"_s, u"music-note"_s, Match::closest},
        {u"network"_s, u"diagram-3"_s, Match::closest},
        {u"number"_s, u"hash"_s, Match::closest},
        {u"number.square.fill"_s, u"hash"_s, Match::closest},
        {u"paintpalette"_s, u"palette"_s, Match::closest},
        {u"party.popper.fill"_s, u"balloon-fill"_s, Match::closest},
        {u"pawprint.fill"_s, u"app"_s, Match::generic},
        {u"pencil"_s, u"pencil"_s, Match::closest},
        {u"pencil.circle.fill"_s, u"pencil-fill"_s, Match::closest},
        {u"person.2"_s, u"people"_s, Match::closest},
        {u"person.2.fill"_s, u"people-fill"_s, Match::closest},
        {u"person.2.slash"_s, u"person-slash"_s, Match::closest},
        {u"person.and.background.dotted"_s, u"person-bounding-box"_s, Match::closest},
        {u"person.badge.plus"_s, u"person-plus"_s, Match::closest},
        {u"person.crop.circle"_s, u"person-circle"_s, Match::closest},
        {u"person.crop.circle.badge.exclamationmark"_s, u"person-exclamation"_s, Match::closest},
        {u"person.crop.circle.fill"_s, u"person-circle"_s, Match::closest},
        {u"person.fill"_s, u"person-fill"_s, Match::closest},
        {u"pin"_s, u"pin"_s, Match::closest},
        {u"pin.fill"_s, u"pin-fill"_s, Match::closest},
        {u"pin.slash"_s, u"pin-angle"_s, Match::closest},
        {u"play.circle.fill"_s, u"play-circle-fill"_s, Match::closest},
        {u"play.fill"_s, u"play-fill"_s, Match::closest},
        {u"play.rectangle"_s, u"play-btn"_s, Match::closest},
        {u"play.rectangle.fill"_s, u"play-btn-fill"_s, Match::closest},
        {u"play.rectangle.on.rectangle"_s, u"collection-play"_s, Match::closest},
        {u"play.rectangle.on.rectangle.fill"_s, u"collection-play-fill"_s, Match::closest},
        {u"play.tv"_s, u"play-btn"_s, Match::closest},
        {u"play.tv.fill"_s, u"play-btn-fill"_s, Match::closest},
        {u"plus"_s, u"plus"_s, Match::closest},
        {u"plus.circle"_s, u"plus-circle"_s, Match::closest},
        {u"plus.circle.fill"_s, u"plus-circle-fill"_s, Match::closest},
        {u"plus.square.on.square"_s, u"plus-square"_s, Match::closest},
        {u"popcorn.fill"_s, u"cup-straw"_s, Match::closest},
        {u"power.circle.fill"_s, u"power"_s, Match::closest},
        {u"puzzlepiece.extension.fill"_s, u"puzzle-fill"_s, Match::closest},
        {u"questionmark.circle"_s, u"question-circle"_s, Match::closest},
        {u"questionmark.circle.fill"_s, u"question-circle-fill"_s, Match::closest},
        {u"quote.bubble"_s, u"chat-quote"_s, Match::closest},
        {u"rectangle.grid.1x2.fill"_s, u"grid-1x2-fill"_s, Match::closest},
        {u"rectangle.on.rectangle"_s, u"window-stack"_s, Match::closest},
        {u"rectangle.portrait.and.arrow.right"_s, u"box-arrow-right"_s, Match::closest},
        {u"rectangle.stack"_s, u"stack"_s, Match::closest},
        {u"return"_s, u"arrow-return-left"_s, Match::closest},
        {u"safari"_s, u"compass"_s, Match::closest},
        {u"server.rack"_s, u"hdd-rack"_s, Match::closest},
        {u"signpost.right.and.left.fill"_s, u"signpost-split-fill"_s, Match::closest},
        {u"slider.horizontal.3"_s, u"sliders"_s, Match::closest},
        {u"snowflake"_s, u"snow"_s, Match::closest},
        {u"sparkle.magnifyingglass"_s, u"search"_s, Match::closest},
        {u"sparkles"_s, u"stars"_s, Match::closest},
        {u"sparkles.tv"_s, u"tv"_s, Match::closest},
        {u"sparkles.tv.fill"_s, u"tv-fill"_s, Match::closest},
        {u"square"_s, u"square"_s, Match::closest},
        {u"square.and.arrow.down"_s, u"box-arrow-in-down"_s, Match::closest},
        {u"square.and.arrow.up"_s, u"box-arrow-up"_s, Match::closest},
        {u"square.grid.2x2"_s, u"grid"_s, Match::closest},
        {u"square.stack.3d.up.fill"_s, u"layers-fill"_s, Match::closest},
        {u"star"_s, u"star"_s, Match::closest},
        {u"star.fill"_s, u"star-fill"_s, Match::closest},
        {u"sun.max.fill"_s, u"sun-fill"_s, Match::closest},
        {u"tag"_s, u"tag"_s, Match::closest},
        {u"tag.fill"_s, u"tag-fill"_s, Match::closest},
        {u"tag.slash"_s, u"tag"_s, Match::closest},
        {u"text.badge.minus"_s, u"type-strikethrough"_s, Match::closest},
        {u"textformat"_s, u"type"_s, Match::closest},
        {u"theatermask.and.paintbrush"_s, u"palette"_s, Match::closest},
        {u"theatermasks"_s, u"mask"_s, Match::closest},
        {u"theatermasks.fill"_s, u"mask"_s, Match::closest},
        {u"timer"_s, u"stopwatch"_s, Match::closest},
        {u"tortoise.fill"_s, u"app"_s, Match::generic},
        {u"trash"_s, u"trash"_s, Match::closest},
        {u"trash.slash"_s, u"slash-circle"_s, Match::closest},
        {u"tray"_s, u"inbox"_s, Match::closest},
        {u"tray.and.arrow.down"_s, u"download"_s, Match::closest},
        {u"trophy.fill"_s, u"trophy-fill"_s, Match::closest},
        {u"tv"_s, u"tv"_s, Match::closest},
        {u"tv.fill"_s, u"tv-fill"_s, Match::closest},
        {u"wand.and.stars"_s, u"magic"_s, Match::closest},
        {u"waveform.badge.magnifyingglass"_s, u"soundwave"_s, Match::closest},
        {u"wifi.exclamationmark"_s, u"wifi-off"_s, Match::closest},
        {u"wifi.slash"_s, u"wifi-off"_s, Match::closest},
        {u"wrench.adjustable"_s, u"wrench-adjustable"_s, Match::closest},
        {u"xmark"_s, u"x-lg"_s, Match::closest},
        {u"xmark.circle"_s, u"x-circle"_s, Match::closest},
        {u"xmark.circle.fill"_s, u"x-circle-fill"_s, Match::closest},
        {u"xmark.octagon"_s, u"x-octagon"_s, Match::closest},
        {u"xmark.octagon.fill"_s, u"x-octagon-fill"_s, Match::closest},
    };
    return table;
}

const QHash<QString, SymbolTable::Entry> &byName()
{
    static const QHash<QString, SymbolTable::Entry> index = [] {
        QHash<QString, SymbolTable::Entry> built;
        for (const SymbolTable::Entry &entry : rows())
            built.insert(entry.symbol, entry);
        return built;
    }();
    return index;
}

} // namespace

QString SymbolTable::fallbackIcon()
{
    return u"app"_s;
}

const QList<SymbolTable::Entry> &SymbolTable::entries()
{
    return rows();
}

std::optional<SymbolTable::Entry> SymbolTable::find(const QString &symbol)
{
    const auto entry = byName().constFind(symbol);
    if (entry == byName().cend())
        return std::nullopt;
    return *entry;
}

QString SymbolTable::iconFor(const QString &symbol)
{
    const auto entry = find(symbol);
    return entry ? entry->icon : fallbackIcon();
}

QString SymbolTable::resourcePath(const QString &icon)
{
    return u":/qt/qml/Kivora/Ui/icons/bootstrap/%1.svg"_s.arg(icon);
}

} // namespace kivora::ui
