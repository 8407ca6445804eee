#include <gtest/gtest.h>

#include <QVariantList>
#include <QVariantMap>

#include "app/RecordVariant.h"
#include "model/Client.h"
#include "model/ProviderSettingsUpdate.h"
#include "model/SessionSummary.h"
#include "model/WorkBlock.h"

using namespace tavro;

namespace {

WorkBlock block() {
  WorkBlock b;
  b.id = 7;
  b.startMs = 1765695600000;  // past 2^31: must stay a 64-bit integer for QML
  b.endMs = b.startMs + 900'000;
  b.durationMs = 900'000;
  b.summary = "Caf\xC3\xA9";
  b.evidence = {"repo:web", "app:Code"};
  b.rateSnapshot = 120.5;
  b.status = BlockStatus::invoiced;
  return b;
}

}  // namespace

// QML reads what the maps carry: the described keys with 64-bit integers, enumerations
// as their stored names, nested records and lists as maps and lists, and nothing for an
// absent optional or a secret.
TEST(RecordVariant, MapsCarryTheDescribedFormAndNoSecret) {
  const QVariantMap b = RecordVariant::toMap(block());
  EXPECT_EQ(b.value("startMs").typeId(), QMetaType::LongLong);
  EXPECT_EQ(b.value("startMs").toLongLong(), 1765695600000);
  EXPECT_EQ(b.value("status").toString(), "invoiced");
  EXPECT_EQ(b.value("summary").toString(), QString::fromUtf8("Caf\xC3\xA9"));
  EXPECT_EQ(b.value("evidence").toList(), (QVariantList{"repo:web", "app:Code"}));
  EXPECT_EQ(b.value("rateSnapshot").toDouble(), 120.5);
  EXPECT_FALSE(b.contains("projectId"));
  EXPECT_FALSE(b.contains("costSnapshot"));

  SessionSummary s = SessionSummary::empty(1, 2, 0);
  s.segments = {{1, 2, 1, "Client work", true, "t", "d", std::nullopt, true}};
  const QVariantMap segment = RecordVariant::toMap(s).value("segments").toList().value(0).toMap();
  EXPECT_EQ(segment.value("needsReview"), QVariant(true));
  EXPECT_FALSE(segment.contains("project"));

  const QVariantMap update = RecordVariant::toMap(
      ProviderSettingsUpdate{std::string("byo_key"), std::nullopt, std::string("sk-secret")});
  EXPECT_EQ(update, (QVariantMap{{"mode", "byo_key"}}));
}

// A map QML got from a record reads back as the same record, whole numbers that QML
// turned into doubles included.
TEST(RecordVariant, MapsReadBackAsTheRecord) {
  EXPECT_EQ(RecordVariant::fromMap<WorkBlock>(RecordVariant::toMap(block())), block());
  const Client client{5, "Acme", 95.0, "USD", 15, RoundingMode::up, false};
  QVariantMap map = RecordVariant::toMap(client);
  map["roundingIncrementMin"] = 15.0;
  EXPECT_EQ(RecordVariant::fromMap<Client>(map), client);
  map["roundingMode"] = "Up";
  EXPECT_FALSE(RecordVariant::fromMap<Client>(map));
}
