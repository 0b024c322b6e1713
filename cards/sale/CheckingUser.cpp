/*
 * Finds an existing client and binds a new card to them in a wizard of three pages: search, list
 * of found users, sale. A search copies the answer into FUsers, which the grid on the second page
 * shows, and writes the first user into the read-only fields of the third. Entering the third page
 * rewrites those fields from the row chosen in the list, and the sale, the details, the history
 * and the prints take the client from them. Finish starts the sale and Cancel resets the search,
 * and neither closes the window.
 */
#include "cards/sale/CheckingUser.h"

#include "core/answers/GridTableCopy.h"
#include "core/local/UserKey.h"
#include "core/service/Face.h"
#include "core/service/MessageBoxes.h"
#include "core/service/PrintDataSources.h"
#include "core/service/dmApi.h"
#include "platform/MemTable.h"
#include "platform/grid/Grid.h"
#include "platform/report/Report.h"
#include "shell/ModalRunner.h"
#include "shell/Openers.h"
#include "shell/dialogs/FieldRefusal.h"
#include "shell/dialogs/AmountField.h"
#include "shell/dialogs/PickListSupport.h"
#include "shell/dialogs/RequiredInput.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWizardPage>

// Step 1 may be left only after a search found somebody.
class TfmCheckingUser::TSearchPage : public QWizardPage
{
public:
    using QWizardPage::QWizardPage;
    // QWizard reads this to enable or disable the Next button.
    bool isComplete() const override { return FFound; }
    void SetFound(bool found)
    {
        // The flag is set before the signal, because the wizard answers the signal by calling
        // isComplete() again.
        FFound = found;
        emit completeChanged();
    }

private:
    bool FFound = false;
};

namespace {

QLineEdit* Edit(const char* name, QWidget* parent, bool readOnly = false)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    edit->setMinimumWidth(260);
    return edit;
}

QPushButton* Button(const char* name, const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a text field
    // could then press it.
    button->setAutoDefault(false);
    return button;
}

QString Cell(const TMemTable& table, int row, const char* field)
{
    return picklists::CellText(table, row, QLatin1String(field));
}

} // namespace

// FUsers is created before the body runs, because the grid is given a pointer to it while the
// second page is built.
TfmCheckingUser::TfmCheckingUser(QWidget* parent) : QWizard(parent), FUsers(std::make_unique<TMemTable>())
{
    setObjectName(QStringLiteral("fmCheckingUser"));
    setWindowTitle(QStringLiteral("Начальная проверка"));
    setWizardStyle(QWizard::ModernStyle);
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setButtonText(QWizard::BackButton, QStringLiteral("&Назад"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Далее"));
    setButtonText(QWizard::CancelButton, QStringLiteral("&Отмена"));
    setButtonText(QWizard::FinishButton, QStringLiteral("&Готово"));

    // Step 1: the search.
    FSearchPage = new TSearchPage(this);
    FSearchPage->setObjectName(QStringLiteral("tsSearch"));
    FSearchPage->setTitle(QStringLiteral("Шаг первый:"));
    FSearchPage->setSubTitle(QStringLiteral("Для поиска клиента в числе пользователей платежной системы укажите его "
                                            "фамилию и один из предложенных уникальных идентификаторов."));
    edtSurname = Edit("edtSurname", FSearchPage);
    edtPhone = Edit("edtPhone", FSearchPage);
    SetPhoneInput(edtPhone);
    edtEmail = Edit("edtEmail", FSearchPage);
    edtId = NewAmountField(FSearchPage, "edtId", QStringLiteral("ID"), TAmountField::TKind::Code);
    // An ID is one of four possible identifiers, so it may be left empty when another is given.
    edtId->SetOptional(true);
    edtZenk = Edit("edtZenk", FSearchPage);
    btnSearch = Button("btnSearch", QStringLiteral("Искать"), FSearchPage);
    lblClient = new QLabel(QStringLiteral("Нет данных"), FSearchPage);
    // The name comes from the server; as plain text, any markup in it is shown as characters
    // instead of being interpreted.
    lblClient->setTextFormat(Qt::PlainText);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    lblResult = new QLabel(FSearchPage);
    lblResult->setObjectName(QStringLiteral("lblResult"));
    lblResult->setAlignment(Qt::AlignCenter);
    lblResult->setStyleSheet(QStringLiteral("color: green; font-weight: bold;"));
    auto* gbId = new QGroupBox(QStringLiteral(" Идентификатор клиента "), FSearchPage);
    gbId->setObjectName(QStringLiteral("gbId"));
    auto* idForm = new QFormLayout(gbId);
    idForm->addRow(new QLabel(QStringLiteral("Укажите любой из предложенных уникальных идентификаторов клиента."), gbId));
    auto* example = new QLabel(QStringLiteral("Например: 79001234567"), gbId);
    example->setStyleSheet(QStringLiteral("color: grey;"));
    auto* phone = new QHBoxLayout;
    phone->addWidget(edtPhone);
    phone->addWidget(example);
    idForm->addRow(QStringLiteral("Номер телефона:"), phone);
    idForm->addRow(QStringLiteral("E-mail:"), edtEmail);
    idForm->addRow(QStringLiteral("ID:"), edtId);
    idForm->addRow(QStringLiteral("Номер счета:"), edtZenk);
    auto* searchForm = new QFormLayout;
    searchForm->addRow(QStringLiteral("Фамилия клиента:"), edtSurname);
    MarkRequired(edtSurname);
    auto* client = new QHBoxLayout;
    client->addWidget(new QLabel(QStringLiteral("Клиент:"), FSearchPage));
    client->addWidget(lblClient, 1);
    client->addWidget(btnSearch);
    auto* searchBox = new QVBoxLayout(FSearchPage);
    searchBox->addLayout(searchForm);
    searchBox->addWidget(gbId);
    searchBox->addLayout(client);
    searchBox->addWidget(lblResult);
    // addPage numbers the pages from 0 in the order of the calls. The ids 0, 1 and 2 are used as
    // plain numbers further down, so another order or a new page in between changes what those
    // tests mean.
    addPage(FSearchPage);

    // Step 2: the found users.
    auto* listPage = new QWizardPage(this);
    listPage->setObjectName(QStringLiteral("tsUsers"));
    listPage->setTitle(QStringLiteral("Шаг второй:"));
    listPage->setSubTitle(QStringLiteral("Выберите пользователя из списка найденных"));
    grdUsers = new TGrid(listPage);
    grdUsers->setObjectName(QStringLiteral("grdUsers"));
    grdUsers->SetTable(FUsers.get());
    grdUsers->View()->verticalHeader()->show();
    grdUsers->View()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsers->View()->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto* listBox = new QVBoxLayout(listPage);
    listBox->addWidget(grdUsers);
    addPage(listPage);
    // A double click chooses the row and goes on.
    connect(grdUsers->View(), &QAbstractItemView::doubleClicked, this, [this] {
        if (currentId() == 1)
            next();
    });

    // Step 3: the client and the sale.
    auto* salePage = new QWizardPage(this);
    salePage->setObjectName(QStringLiteral("tsSale"));
    salePage->setTitle(QStringLiteral("Шаг третий:"));
    salePage->setSubTitle(QStringLiteral("Привязка карты к пользователю"));
    salePage->setFinalPage(true);
    edtUserId = Edit("edtUserId", salePage, true);
    edtMobile = Edit("edtMobile", salePage, true);
    edtName = Edit("edtName", salePage, true);
    edtPassport = Edit("edtPassport", salePage, true);
    edtUserEmail = Edit("edtUserEmail", salePage, true);
    edtCardNumber = Edit("edtCardNumber", salePage);
    edtSecretWord = Edit("edtSecretWord", salePage);
    // The client's secret word is not shown on the screen.
    edtSecretWord->setEchoMode(QLineEdit::Password);
    btnDetails = Button("btnDetails", QStringLiteral("Подробная информация"), salePage);
    btnHistory = Button("btnHistory", QStringLiteral("История изменений"), salePage);
    btnApplication = Button("btnApplication", QStringLiteral("Заявление"), salePage);
    btnRules = Button("btnRules", QStringLiteral("Печать правил использования"), salePage);
    btnAnketa = Button("btnAnketa", QStringLiteral("Печать анкеты"), salePage);
    btnIpdl = Button("btnIpdl", QStringLiteral("Печать ИПДЛ анкеты"), salePage);
    auto* saleForm = new QFormLayout;
    saleForm->addRow(QStringLiteral("ID пользователя:"), edtUserId);
    saleForm->addRow(QStringLiteral("Мобильный телефон: "), edtMobile);
    saleForm->addRow(QStringLiteral("ФИО:"), edtName);
    saleForm->addRow(QStringLiteral("Серия паспорта:"), edtPassport);
    saleForm->addRow(QStringLiteral("Электронная почта:"), edtUserEmail);
    saleForm->addRow(QStringLiteral("Номер новой карты:"), edtCardNumber);
    saleForm->addRow(QStringLiteral("Секретное слово (для идентификации):"), edtSecretWord);
    auto* info = new QHBoxLayout;
    info->addWidget(btnDetails);
    info->addWidget(btnHistory);
    info->addStretch();
    auto* prints = new QHBoxLayout;
    for (QPushButton* b : {btnApplication, btnRules, btnAnketa, btnIpdl})
        prints->addWidget(b);
    prints->addStretch();
    auto* saleBox = new QVBoxLayout(salePage);
    saleBox->addLayout(saleForm);
    saleBox->addLayout(info);
    saleBox->addStretch();
    saleBox->addLayout(prints);
    addPage(salePage);

    // "&Отмена" starts over instead of closing; only the window's close box closes the dialog.
    QAbstractButton* cancel = button(QWizard::CancelButton);
    // Drops the wizard's own connection from the button to reject(). It has to come before the
    // connect below, which it would remove as well.
    disconnect(cancel, nullptr, this, nullptr);
    connect(cancel, &QAbstractButton::clicked, this, &TfmCheckingUser::CancelClick);
    connect(btnSearch, &QPushButton::clicked, this, &TfmCheckingUser::SearchClick);
    connect(btnDetails, &QPushButton::clicked, this, &TfmCheckingUser::DetailsClick);
    connect(btnHistory, &QPushButton::clicked, this, &TfmCheckingUser::HistoryClick);
    connect(btnApplication, &QPushButton::clicked, this, &TfmCheckingUser::ApplicationClick);
    connect(btnRules, &QPushButton::clicked, this, &TfmCheckingUser::RulesClick);
    connect(btnAnketa, &QPushButton::clicked, this, &TfmCheckingUser::AnketaClick);
    connect(btnIpdl, &QPushButton::clicked, this, &TfmCheckingUser::IpdlClick);
    resize(640, 520);
    if (dmApi)
        dmApi->SetFormLang(this);
}

TfmCheckingUser::~TfmCheckingUser()
{
    // FUsers is a member and is destroyed before the child widgets, which the Qt base classes
    // delete later; without this the grid would outlive the table it points to.
    grdUsers->SetTable(nullptr);
}

bool TfmCheckingUser::Execute()
{
    return ExecModal(*this) != QDialog::Rejected;
}

bool TfmCheckingUser::Found() const
{
    return FSearchPage->isComplete();
}

// Each failing step ends the search early: the table, the labels and the found flag change only
// after an answer with at least one row.
void TfmCheckingUser::SearchClick()
{
    if (edtSurname->text().isEmpty()) {
        RefuseTypedField(edtSurname, QStringLiteral("Необходимо ввести ввести фамилию клиента."));
        return;
    }
    // One identifier of the four is enough; the surname alone is not.
    if (edtPhone->text().isEmpty() && edtEmail->text().isEmpty() && edtId->text().isEmpty()
        && edtZenk->text().isEmpty()) {
        ShowError(QStringLiteral("Необходимо указать EMail или Id или номер счета."));
        return;
    }
    QString id;
    // Take() puts the entered ID into `id`, or returns false, which ends the search before a
    // request is made.
    if (!edtId->Take(id))
        return;
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("id"), id);
    p->SetItems(QStringLiteral("mobile"), edtPhone->text());
    p->SetItems(QStringLiteral("email"), edtEmail->text());
    p->SetItems(QStringLiteral("last_name"), edtSurname->text());
    p->SetItems(QStringLiteral("zenk"), edtZenk->text());
    p->SetItems(QStringLiteral("search_user_all_params"), QStringLiteral("1"));
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Проверка пользователя на присутствие в базе данных"),
                         QStringLiteral("control_user_with_params"), Script, p, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    const IDataSetPtr table = picklists::AnswerTable(res, QString(), err);
    if (!table)
        return;
    // A request can succeed and still find nobody; an answer without rows is reported here and
    // does not reach FUsers.
    if (table->GetRowCount() == 0) {
        ShowError(QStringLiteral("Пользователь не найден."));
        return;
    }
    if (!CopyTo(table, *FUsers, nullptr, true, err)) {
        ShowError(err);
        return;
    }
    TFace::SetColumnsNames(*grdUsers, QString(), table);
    // The found users' IDs and names are read whole, within reason.
    grdUsers->FitColumnsToContents(320);
    // The first row becomes the current one, so that RecNo() names a row even if the user selects
    // nothing on the list page.
    FUsers->First();
    FSearchPage->SetFound(true);
    lblClient->setText(Cell(*FUsers, 0, "name"));
    lblResult->setText(QStringLiteral("Пользователь найден.\n\rНажмите \"Далее\", чтобы продолжить процедуру продажи "
                                      "карты"));
    // The first user is shown at once; initializePage replaces them if another row is chosen.
    ShowClient(0);
    // Any result leads on to the list, even a single user. The test limits the step to the first
    // page.
    if (currentId() == 0)
        next();
}

// These fields are the shared record of the chosen client: the sale, the details, the history and
// the print handlers read the ID from edtUserId, not from the table. `row` counts from 0.
void TfmCheckingUser::ShowClient(int row)
{
    edtUserId->setText(Cell(*FUsers, row, "id"));
    edtMobile->setText(Cell(*FUsers, row, "mobilenumber"));
    edtName->setText(Cell(*FUsers, row, "name"));
    edtPassport->setText(Cell(*FUsers, row, "digital_passports"));
    edtUserEmail->setText(Cell(*FUsers, row, "email"));
}

// QWizard calls this when a page is entered by going forward, not by going back, so the row is
// taken at the moment of leaving the list. With the third row current, RecNo() is 2 and the fields
// show that user instead of the first; a negative RecNo() leaves them as the search filled them.
void TfmCheckingUser::initializePage(int id)
{
    QWizard::initializePage(id);
    // The row chosen in the list is the client the card is sold to.
    if (id == 2 && FUsers->RecNo() >= 0)
        ShowClient(FUsers->RecNo());
}

// QWizard calls accept() for the Finish button. The base version is not called, so the dialog
// stays open after a sale, ready for another client.
void TfmCheckingUser::accept()
{
    SellClick();
}

void TfmCheckingUser::SellClick()
{
    // A sale without a card would bind nothing, yet the server reports it bound.
    if (edtCardNumber->text().trimmed().isEmpty()) {
        RefuseTypedField(edtCardNumber, QStringLiteral("Необходимо указать номер новой карты."));
        return;
    }
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("user_id"), edtUserId->text());
    p->SetItems(QStringLiteral("user_phone"), edtMobile->text());
    p->SetItems(QStringLiteral("card_number"), edtCardNumber->text());
    p->SetItems(QStringLiteral("secret_word"), edtSecretWord->text());
    IResultCMDPtr res;
    QString err;
    // Without a success from Send the page does not change: the typed card number and secret word
    // stay for another try.
    if (!picklists::Send(QStringLiteral("Продажа карты пользователю"), QStringLiteral("sell_ulvenor_card_for_existed_user"),
                         Script, p, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    ShowInfo(QStringLiteral("Карта успешно привязана к пользователю (ID: ") + edtUserId->text() + u')');
    // back() goes one page at a time, so from the sale page the loop runs twice.
    while (currentId() > 0)
        back();
}

void TfmCheckingUser::CancelClick()
{
    while (currentId() > 0)
        back();
    // The element type is spelled out because edtId is a TAmountField, and a plain braced list of
    // different pointer types gives no single type to deduce.
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{edtSurname, edtPhone, edtEmail, edtId, edtZenk})
        e->clear();
    lblClient->setText(QStringLiteral("Нет данных"));
    lblResult->clear();
    // The order matters: the grid lets go of the old table, then the assignment destroys it, then
    // the grid gets the new empty one. Without the first call it would hold a dangling pointer in
    // between.
    grdUsers->SetTable(nullptr);
    FUsers = std::make_unique<TMemTable>();
    grdUsers->SetTable(FUsers.get());
    FSearchPage->SetFound(false);
}

void TfmCheckingUser::DetailsClick()
{
    const QString id = edtUserId->text();
    // Without a user key this is empty, and any client with an ID then counts as somebody else.
    const QString own = dmApi && dmApi->UserKey ? dmApi->UserKey->GetID() : QString();
    // admin is true when the client is not the holder of the current user key: with own ID 15,
    // client 15 gives false and client 16 gives true.
    RunDialog(QStringLiteral("RegEditNew"), {{QStringLiteral("uid"), id}, {QStringLiteral("admin"), id != own}}, this);
}

void TfmCheckingUser::HistoryClick()
{
    IHybridArrayPtr p = CreateHybridArray();
    p->SetItems(QStringLiteral("user_id"), edtUserId->text());
    IResultCMDPtr res;
    QString err;
    if (!picklists::Send(QStringLiteral("Получение детализации по пользователю с историей изменений"),
                         QStringLiteral("get_user_detail_information"), Script, p, 1, 0, res, err)) {
        ShowError(err);
        return;
    }
    if (!picklists::AnswerTable(res, QString(), err))
        ShowError(err);
}

void TfmCheckingUser::ApplicationClick()
{
    // The card number and the secret word are taken as typed so far, whether or not the sale has
    // been made.
    if (dmApi && dmApi->Print)
        dmApi->Print->PrintingCardOrder(edtUserId->text(), edtCardNumber->text(), edtSecretWord->text());
}

void TfmCheckingUser::RulesClick()
{
    if (!dmApi || !dmApi->Print)
        return;
    // The folder and the name are joined without a separator, so PathReport has to end with one.
    const QString path = dmApi->PathReport + QStringLiteral("RightsVarnelCards.fr3");
    if (!QFileInfo::exists(path)) {
        ShowError(QStringLiteral("Не найден шаблона: ") + path);
        return;
    }
    TReport report;
    QString err;
    // ShowReport runs only after a successful load; both are given the same err, so one message
    // serves for either failure.
    if (!report.LoadFromFile(path, err) || !dmApi->Print->ShowReport(report, err))
        ShowError(err);
}

void TfmCheckingUser::AnketaClick()
{
    if (dmApi && dmApi->Print)
        dmApi->Print->PrintingAnketa(edtUserId->text(), edtCardNumber->text());
}

void TfmCheckingUser::IpdlClick()
{
    // The IPDL form itself, not the personal questionnaire a second time.
    if (dmApi && dmApi->Print)
        dmApi->Print->PrintingUserIpdl(edtUserId->text());
}
