// The technologist's and the finance director's queues as their users meet them.
#include "ui/prepress/approvals.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

constexpr const char* kList = "/api/CalculatedOrders";

// Order 1 waits for both roles. Order 2 has the technologist's approval, uses capitalised keys and
// lacks a date and a price. Order 3 is out because of its "/1" number and order 4 because it is
// archived. The technologist therefore sees one row and finance two.
Json queue() {
  return Json::array({
      {{"id", 1},
       {"orderNumber", "4-1"},
       {"orderName", "Кефір"},
       {"clientName", "Молокія"},
       {"orderStatus", "Новий"},
       {"quantity", 12000},
       {"finalPrice", 1234.5},
       {"orderDate", "2026-12-03T08:05:00"},
       {"orderDetailsText", "➤ Назва: Кефір\n     рядок"}},
      {{"id", 2},
       {"OrderNumber", "4-2"},
       {"OrderName", "Мед"},
       {"ClientName", "Пасіка"},
       {"orderStatus", "Затверджено"},
       {"isTechApproved", true},
       {"mountingNumbers", "A1"}},
      {{"id", 3}, {"orderNumber", "4-3/1"}, {"orderName", "Металізація для Мед"}},
      {{"id", 4}, {"orderNumber", "4-4"}, {"orderName", "Архівне"}, {"orderStatus", "Архів"}},
  });
}

// The server is built on h.http, so h has to be declared before it. The list answer is registered
// in the constructor because Approvals sends its first load as soon as it is constructed, which
// happens inside open().
struct ApprovalsTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  ApprovalsTest() { h.http.answer("GET", kList, 200, queue().dump()); }
  void open(const prepress::ApprovalDesk& role) {
    h.mount<prepress::Approvals>(role, h.ports, server);
  }
  // Gives an empty string when no table is shown, as with the spinner or the empty state, so a
  // check for present text fails cleanly instead of reading from an empty result.
  std::string table_text() {
    auto found = h.dom.by_tag("tbody");
    return found.empty() ? std::string() : found.front().text();
  }
  // Finds the button by its resting label, so it cannot be used while an approval is running: the
  // label is then "Затвердження...".
  ui::testing::Element approve_button(const prepress::ApprovalDesk& role) {
    return h.find_text(role.approve_button);
  }
};

TEST_F(ApprovalsTest, EachRoleListsOnlyWhatWaitsForIt) {
  open(prepress::technologist_desk());
  EXPECT_TRUE(h.has_text("Затвердження (Технолог)"));
  EXPECT_TRUE(h.has_text("Перевірка параметрів виробництва та затвердження технології замовлення"));
  std::string t = table_text();
  EXPECT_NE(t.find("4-1"), std::string::npos);
  EXPECT_EQ(t.find("4-2"), std::string::npos) << "already approved by the technologist";
  EXPECT_EQ(t.find("4-3/1"), std::string::npos) << "lamination first part";
  EXPECT_EQ(t.find("4-4"), std::string::npos) << "archived";
  EXPECT_TRUE(h.has_text("Знайдено: 1"));

  // The finance desk gets its own harness, so nothing the technologist's screen shows can satisfy
  // the checks below.
  ui::testing::Harness f;
  frame::Server fs(f.http, std::string("http://plant"));
  f.http.answer("GET", kList, 200, queue().dump());
  f.mount<prepress::Approvals>(prepress::finance_desk(), f.ports, fs);
  EXPECT_TRUE(f.has_text("💳"));
  EXPECT_TRUE(f.has_text("Затвердження (Фін. Директор)"));
  EXPECT_TRUE(f.has_text("Перевірка та фінансове затвердження замовлень перед виробництвом"));
  std::string ft = f.dom.by_tag("tbody").front().text();
  EXPECT_NE(ft.find("4-1"), std::string::npos);
  EXPECT_NE(ft.find("4-2"), std::string::npos) << "tech-approved still waits for finance";
  EXPECT_NE(ft.find("Пасіка"), std::string::npos) << "upper-case keys read";
  EXPECT_TRUE(f.has_text("Знайдено: 2"));
}

TEST_F(ApprovalsTest, RowShowsItsColumns) {
  open(prepress::finance_desk());
  std::string t = table_text();
  // Order 1 supplies the full date, quantity and price, with no-break spaces between the
  // thousands. Order 2 supplies the fallbacks: its missing date gives a dash and its missing price
  // "0,00 ₴".
  for (const char* want : {"03.12.2026, 08:05", "4-1", "—", "Молокія", "Кефір", "12\u00A0000",
                           "1\u00A0234,50 ₴", "A1", "0,00 ₴"})
    EXPECT_NE(t.find(want), std::string::npos) << want << " in " << t;
  for (const char* head :
       {"Дата", "Номер", "Монтаж", "Клієнт", "Назва замовлення", "Тираж (шт)", "Сума (грн)"})
    EXPECT_EQ(h.dom.by_text(head).size(), 1u) << head;
}

TEST_F(ApprovalsTest, SearchCountsTheRowsShown) {
  open(prepress::finance_desk());
  // Upper-case input finds "Пасіка" because set_search() lowers the query before matching,
  // Cyrillic included. The client's name here is stored under a capitalised key, so the index has
  // to read that as well.
  h.type_placeholder("Шукати клієнта, замовлення...", "ПАСІК");
  EXPECT_TRUE(h.has_text("Знайдено: 1"));
  EXPECT_NE(table_text().find("Мед"), std::string::npos);
  h.type_placeholder("Шукати клієнта, замовлення...", "4-");
  EXPECT_TRUE(h.has_text("Знайдено: 2"));
  // A search without matches shows the same text as an empty queue, since table_view() looks only
  // at the visible rows.
  h.type_placeholder("Шукати клієнта, замовлення...", "нічого");
  EXPECT_TRUE(h.has_text("Знайдено: 0"));
  EXPECT_TRUE(h.has_text("Немає замовлень, що очікують фінансового затвердження."));
}

TEST_F(ApprovalsTest, ApprovingTheSelectedOrder) {
  open(prepress::technologist_desk());
  EXPECT_TRUE(approve_button(prepress::technologist_desk()).disabled()) << "nothing selected";
  h.click_text("Молокія");
  EXPECT_FALSE(approve_button(prepress::technologist_desk()).disabled());

  // Declining the question must stop approve() before it sends anything, hence the count of zero
  // PUT requests below.
  h.dialogs.answer_confirm(false);
  h.click(approve_button(prepress::technologist_desk()));
  EXPECT_EQ(h.dialogs.confirms.back(), "Затвердити технологічну частину замовлення \"Кефір\"?");
  EXPECT_EQ(h.http.count("PUT", "/api/CalculatedOrders/1/approve"), 0u);

  h.http.answer("PUT", "/api/CalculatedOrders/1/approve", 200, "");
  // The screen changes after an approval only through the reload, so the list answer has to show
  // order 1 as approved before the button is pressed.
  Json after = queue();
  after[0]["isTechApproved"] = true;
  h.http.answer("GET", kList, 200, after.dump());
  // Holding the replies keeps the PUT unanswered, which makes the running state observable. After
  // the release, settle() lets the reload that follows the approval finish as well.
  h.http.hold(true);
  h.click(approve_button(prepress::technologist_desk()));
  EXPECT_TRUE(h.has_text("Затвердження...")) << "the button says it is running";
  EXPECT_TRUE(h.find_text("Затвердження...").disabled());
  h.http.hold(false);
  h.http.release();
  h.settle();
  // The request is looked up without its query, and the recorded path then shows that the role
  // travels in the query while the body stays empty.
  EXPECT_EQ(h.http.sent("PUT", "/api/CalculatedOrders/1/approve").front().path,
            "/api/CalculatedOrders/1/approve?role=tech");
  EXPECT_TRUE(h.http.sent("PUT", "/api/CalculatedOrders/1/approve").front().body.empty());
  EXPECT_EQ(h.dialogs.alerts,
            std::vector<std::string>{"Технологічну частину замовлення успішно затверджено!"});
  EXPECT_TRUE(h.has_text("Немає замовлень, що очікують затвердження технології."));
}

TEST_F(ApprovalsTest, AFailedApprovalKeepsTheSelection) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool network;
    const char* line;
  };
  // The three ways an approval can fail: an empty refusal falls back to the desk's own text, a
  // refusal with a body is shown word for word, and a lost connection gets the "Помилка: " prefix.
  const Case cases[] = {
      {"refusal without text", 409, "", false, "Помилка при затвердженні фінансів."},
      {"refusal with text", 409, "Замовлення відхилено", false, "Замовлення відхилено"},
      {"no connection", 0, "", true, "Помилка: Failed to fetch"},
  };
  for (const Case& c : cases) {
    // Each case has a fresh harness, so an alert or error line left by one cannot decide the next.
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    hh.http.answer("GET", kList, 200, queue().dump());
    if (c.network)
      hh.http.fail("PUT", "/api/CalculatedOrders/2/approve", "Failed to fetch");
    else
      hh.http.answer("PUT", "/api/CalculatedOrders/2/approve", c.status, c.body);
    hh.mount<prepress::Approvals>(prepress::finance_desk(), hh.ports, s);
    hh.click_text("Пасіка");
    hh.click(hh.find_text("Затвердити фінанси"));
    EXPECT_TRUE(hh.has_text(c.line)) << c.name;
    EXPECT_TRUE(hh.dialogs.alerts.empty()) << c.name;
    // An enabled button proves two things at once: the selection survived and m_approving was
    // reset.
    EXPECT_FALSE(hh.find_text("Затвердити фінанси").disabled()) << c.name << ": still selected";
    EXPECT_EQ(hh.dom.by_attr("aria-selected", "true").size(), 1u) << c.name;
  }
}

TEST_F(ApprovalsTest, CardDialogByDoubleClickOrButton) {
  open(prepress::technologist_desk());
  // The double click lands on a cell, and the row's handler opens the card. Further down, the eye
  // button reaches the same open_card().
  h.dblclick_text("Молокія");
  auto dialog = h.dom.by_role("dialog");
  ASSERT_EQ(dialog.size(), 1u);
  std::string d = dialog.front().text();
  EXPECT_NE(d.find("Картка розрахунку: Кефір"), std::string::npos);
  EXPECT_NE(d.find("Замовлення №4-1"), std::string::npos);
  // Compared exactly, because the line break and the leading spaces of the details text must
  // survive into the dialog.
  EXPECT_EQ(h.dom.by_tag("pre").front().text(), "➤ Назва: Кефір\n     рядок");
  h.click_text("Закрити");
  EXPECT_TRUE(h.dom.by_role("dialog").empty());
  h.click_title("Подивитися деталі розрахунку");
  EXPECT_EQ(h.dom.by_role("dialog").size(), 1u);
  h.click_title("Закрити");  // the ✕ of the dialog's header
  EXPECT_TRUE(h.dom.by_role("dialog").empty());
}

TEST_F(ApprovalsTest, LoadingAndListFailuresKeepTheRows) {
  // The hold comes before open() because the first load starts in the constructor; otherwise the
  // reply could arrive before the spinner is checked.
  h.http.hold(true);
  open(prepress::technologist_desk());
  EXPECT_TRUE(h.has_text("Завантаження замовлень..."));
  h.http.hold(false);
  h.http.release();
  h.settle();
  // Selecting a row first gives the later disabled check its meaning. load() drops the selection
  // when it starts, so it is lost even if the reload fails.
  h.click_text("Молокія");
  h.http.answer("GET", kList, 500, "");
  h.click_text("Оновити");
  EXPECT_TRUE(h.has_text("Не вдалося завантажити замовлення."));
  EXPECT_NE(table_text().find("4-1"), std::string::npos) << "the previous rows stay";
  EXPECT_TRUE(h.find_text("Затвердити технологію").disabled()) << "a reload clears the selection";
  h.http.fail("GET", kList, "Failed to fetch");
  h.click_text("Оновити");
  EXPECT_TRUE(h.has_text("Помилка підключення: Failed to fetch"));
  EXPECT_NE(table_text().find("4-1"), std::string::npos);
}

}  // namespace

namespace {

// Leaves the workspace while an approval is in flight and checks that the late reply does nothing.
TEST(ApprovalsLifetime, AnswersAfterLeavingTheTabAreDropped) {
  ui::testing::Harness h;
  frame::Server server(h.http, std::string("http://plant"));
  h.http.answer("GET", kList, 200, queue().dump());
  h.http.answer("PUT", "/api/CalculatedOrders/1/approve", 200, "");
  // Held by the test itself rather than created by the harness, so that it can be destroyed in the
  // middle of a request.
  auto desk = std::make_unique<prepress::Approvals>(prepress::finance_desk(), h.ports, server);
  h.mount(*desk);
  h.click_text("Молокія");
  h.http.hold(true);
  h.click(h.find_text("Затвердити фінанси"));
  desk.reset();
  h.http.hold(false);
  // Proves that a reply really was waiting. Without this, the missing alert would also pass if no
  // request had been sent.
  EXPECT_GT(h.http.release(), 0u);
  h.http.deliver();
  EXPECT_TRUE(h.dialogs.alerts.empty()) << "no alert from a workspace that is gone";
}

}  // namespace
