/*
 * Applies an XML language file to the program: message texts looked up by name, the list of
 * languages, and the captions and hints of a form. Each loader parses the file anew, finds its own
 * section element and reads the children. For a form, SetFormLang matches child objects to nodes
 * by object name, and applyComponent chooses by class which attributes to set. A missing attribute
 * there raises an exception that is caught per component, so the remaining components are still
 * translated.
 */
#include "core/local/LangFile.h"

#include "platform/ErrorTexts.h"
#include "platform/ui/LocalizableGrid.h"
#include "platform/ui/RadioGroup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>
#include <QWizard>
#include <QWizardPage>
#include <pugixml.hpp>
#include <stdexcept>

namespace {

// Parses the file with the encoding fixed to UTF-8, so nothing is guessed from the content.
// load_buffer works on its own copy, which lets `doc` outlive the local byte array.
bool loadDocument(const QString& fileName, pugi::xml_document& doc, QString& error)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Языковой файл %1 не читается: %2").arg(fileName, FileErrorText(f));
        return false;
    }
    const QByteArray bytes = f.readAll();
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                     pugi::parse_default, pugi::encoding_utf8);
    if (!r) {
        error = QStringLiteral("Языковой файл %1 повреждён: %2").arg(fileName, XmlErrorText(r));
        return false;
    }
    return true;
}

// Searches the whole tree depth first, so the section may sit at any level and the first match in
// document order wins. Without a match the result is a null node, which tests as false and has no
// children.
pugi::xml_node firstElement(const pugi::xml_document& doc, const char* name)
{
    return doc.find_node([name](const pugi::xml_node& n) {
        return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
    });
}

QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}

// A listed attribute must be there (it may be empty).
QString attr(const pugi::xml_node& node, const char* name)
{
    const pugi::xml_attribute a = node.attribute(name);
    // pugixml gives an empty string for a missing attribute, the same as for one that is empty, so
    // absence has to be tested on the attribute itself. The exception ends in the catch of
    // SetFormLang.
    if (!a)
        throw std::runtime_error(std::string("Нет атрибута \"") + name + "\"");
    return utf8(a.value());
}

// Replaces every occurrence in the copy it was given. It is used for labels, check boxes and the
// window title; actions, menus and group boxes show the file's text unchanged.
QString brandLatin(QString text)
{
    return text.replace(QStringLiteral("Ульвенор"), QStringLiteral("Ulvenor"));
}

void applyCombo(QComboBox* combo, const pugi::xml_node& node, const TFormLangOptions& options)
{
    // The items of this one combo box come from the caller's callback, not from the file. Only its
    // hint is translated.
    if (combo->objectName().compare(QLatin1String("cbPeriod"), Qt::CaseInsensitive) == 0) {
        if (options.fillPeriod)
            options.fillPeriod(combo);
        combo->setToolTip(attr(node, "hint"));
        return;
    }
    // Must be read before clear(), which resets the current index to -1.
    const int remembered = combo->currentIndex();
    combo->clear();
    for (const pugi::xml_node& item : node.children()) {
        if (item.type() == pugi::node_element)
            combo->addItem(attr(item, "text"), attr(item, "value"));
    }
    const QString itemIndex = attr(node, "item_index");
    if (!itemIndex.isEmpty()) {
        const QString text = attr(node, "text");
        // The index is set before the edit text, because changing the index of an editable box
        // overwrites what its edit field shows.
        combo->setCurrentIndex(itemIndex.toInt());
        if (combo->isEditable())
            combo->setEditText(text);
    } else {
        // Without an index in the file the earlier choice is restored if it still exists: 3 stays
        // 3 with five items but becomes -1 with three. The explicit -1 matters because filling an
        // empty box can select the first item by itself.
        combo->setCurrentIndex(remembered < combo->count() ? remembered : -1);
    }
    combo->setToolTip(attr(node, "hint"));
}

// Captions are matched by position, not by name, with separate counters for bands and columns, so
// the two kinds may be mixed in the file. Surplus nodes are skipped: with three grid columns and
// five "column" nodes, the last two have no effect.
void applyGrid(ui::ILocalizableGrid* grid, const pugi::xml_node& node)
{
    int band = 0;
    int column = 0;
    for (const pugi::xml_node& child : node.children()) {
        if (std::strcmp(child.name(), "band") == 0) {
            if (band < grid->bandCount())
                grid->setBandCaption(band, attr(child, "caption"));
            ++band;
        } else if (std::strcmp(child.name(), "column") == 0) {
            if (column < grid->columnCount())
                grid->setColumnCaption(column, attr(child, "caption"));
            ++column;
        }
    }
}

// All six attributes are required. They are applied one at a time, so if "button_next" is missing,
// the start, last and back texts are already changed when the exception leaves.
void applyWizard(QWizard* wizard, const pugi::xml_node& node)
{
    // The start and last buttons have no Qt counterpart; they are the first two custom buttons.
    wizard->setButtonText(QWizard::CustomButton1, attr(node, "button_start"));
    wizard->setButtonText(QWizard::CustomButton2, attr(node, "button_last"));
    wizard->setButtonText(QWizard::BackButton, attr(node, "button_back"));
    wizard->setButtonText(QWizard::NextButton, attr(node, "button_next"));
    wizard->setButtonText(QWizard::FinishButton, attr(node, "button_finish"));
    wizard->setButtonText(QWizard::CancelButton, attr(node, "button_cancel"));
}

void applyTabPage(QWidget* page, const pugi::xml_node& node)
{
    // A tab sheet is a page of a tab widget: its caption is the tab's text. A page out of the bar keeps
    // them for when it is shown again.
    QTabWidget* tabs = TabWidgetOf(page);
    if (!tabs)
        return;
    // A page removed from the bar remains a child of the inner stack, so TabWidgetOf still finds
    // its tab widget while indexOf gives -1.
    const int i = tabs->indexOf(page);
    if (i >= 0) {
        tabs->setTabText(i, attr(node, "caption"));
        tabs->setTabToolTip(i, attr(node, "hint"));
    } else {
        page->setProperty(kTabCaptionProperty, attr(node, "caption"));
        page->setProperty(kTabHintProperty, attr(node, "hint"));
    }
}

bool isTabPage(QWidget* w)
{
    return TabWidgetOf(w) != nullptr;
}

// The first matching cast decides, so a class has to be tested before its base classes. The plain
// QWidget test comes last because it fits every widget. An object that matches no branch is left
// as it is.
void applyComponent(QObject* component, const pugi::xml_node& node, const TFormLangOptions& options)
{
    if (auto* label = qobject_cast<QLabel*>(component)) {
        label->setText(brandLatin(attr(node, "caption")));
        label->setToolTip(attr(node, "hint"));
    } else if (auto* check = qobject_cast<QCheckBox*>(component)) {
        check->setText(brandLatin(attr(node, "caption")));
        check->setToolTip(attr(node, "hint"));
    } else if (auto* action = qobject_cast<QAction*>(component)) {
        action->setText(attr(node, "caption"));
        action->setToolTip(attr(node, "hint"));
        // The hint is read back from the action because QAction falls back to its text when the
        // tool tip is empty; the status tip then shows the caption instead of nothing.
        action->setStatusTip(action->toolTip());
    } else if (auto* menu = qobject_cast<QMenu*>(component)) {
        menu->setTitle(attr(node, "caption"));
        menu->setToolTip(attr(node, "hint"));
    } else if (auto* combo = qobject_cast<QComboBox*>(component)) {
        applyCombo(combo, node, options);
    } else if (auto* radio = qobject_cast<ui::RadioGroup*>(component)) {
        radio->setTitle(attr(node, "caption"));
        radio->setToolTip(attr(node, "hint"));
        // Only element nodes advance the index, so comments in the file don't shift the captions.
        // A node beyond the last button is passed over by the null test.
        int i = 0;
        for (const pugi::xml_node& child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (QRadioButton* b = radio->button(i))
                b->setText(attr(child, "caption"));
            ++i;
        }
    } else if (auto* box = qobject_cast<QGroupBox*>(component)) {
        box->setTitle(attr(node, "caption"));
        box->setToolTip(attr(node, "hint"));
    } else if (auto* wizard = qobject_cast<QWizard*>(component)) {
        applyWizard(wizard, node);
    } else if (auto* page = qobject_cast<QWizardPage*>(component)) {
        page->setTitle(attr(node, "header_title"));
        page->setSubTitle(attr(node, "header_subtitle"));
    } else if (auto* grid = dynamic_cast<ui::ILocalizableGrid*>(component)) {
        applyGrid(grid, node);
    } else if (auto* w = qobject_cast<QWidget*>(component); w && isTabPage(w)) {
        applyTabPage(w, node);
    }
}

} // namespace

// QTabWidget keeps its pages in an internal QStackedWidget, so the tab widget is the page's
// grandparent. A stack that stands on its own, or a page without a parent, gives null; `page`
// itself must not be null.
QTabWidget* TabWidgetOf(QWidget* page)
{
    QWidget* stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget*>(stack))
        return nullptr;
    return qobject_cast<QTabWidget*>(stack->parentWidget());
}

bool TLangMessages::Load(const QString& fileName, QString& error)
{
    // The old texts go first, so after a failed load the object is empty and GetMessage answers
    // with the names themselves.
    arrMessageNames.clear();
    arrMessageCaption.clear();
    pugi::xml_document doc;
    if (!loadDocument(fileName, doc, error))
        return false;
    const pugi::xml_node messages = firstElement(doc, "messages");
    if (!messages) {
        error = QStringLiteral("В языковом файле %1 нет элемента \"messages\"").arg(fileName);
        return false;
    }
    // The lists are filled locally and assigned together at the end. Names and texts are paired by
    // index, and a bad entry halfway can't leave a partial set behind.
    QStringList names;
    QStringList texts;
    for (const pugi::xml_node& item : messages.children()) {
        if (item.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute name = item.attribute("name");
        const pugi::xml_attribute text = item.attribute("text");
        // One incomplete entry rejects the whole file, though an empty text is accepted. The
        // offset in the message helps to find the place.
        if (!name || !text) {
            error = QStringLiteral("В языковом файле %1 сообщение без \"name\" или \"text\" (смещение %2)")
                        .arg(fileName)
                        .arg(qint64(item.offset_debug()));
            return false;
        }
        names << utf8(name.value());
        texts << utf8(text.value());
    }
    arrMessageNames = names;
    arrMessageCaption = texts;
    error.clear();
    return true;
}

// Scans from the start ignoring case, so of two names that differ only in case the first one wins.
// An unknown name comes back unchanged and is shown in place of a text.
QString TLangMessages::GetMessage(const QString& name) const
{
    for (qsizetype i = 0; i < arrMessageNames.size(); ++i) {
        if (arrMessageNames[i].compare(name, Qt::CaseInsensitive) == 0)
            return arrMessageCaption[i];
    }
    return name;
}

// Failures are silent here: an unreadable file, a missing "languages" element or one entry without
// a caption leaves both lists empty.
void TLangList::Load(const QString& fileName)
{
    arrLangNames.clear();
    arrLangCaption.clear();
    pugi::xml_document doc;
    QString error;
    if (!loadDocument(fileName, doc, error))
        return;
    const pugi::xml_node languages = firstElement(doc, "languages");
    QStringList names;
    QStringList captions;
    for (const pugi::xml_node& item : languages.children()) {
        if (item.type() != pugi::node_element)
            continue;
        const pugi::xml_attribute caption = item.attribute("caption");
        if (!caption)
            return;
        // The language name is the tag of the element itself, not an attribute.
        names << utf8(item.name());
        captions << utf8(caption.value());
    }
    arrLangNames = names;
    arrLangCaption = captions;
}

bool SetFormLang(QWidget* form, const QString& langFileName, const TFormLangOptions& options, QString& error)
{
    error.clear();
    pugi::xml_document doc;
    if (!loadDocument(langFileName, doc, error))
        return false;
    const pugi::xml_node forms = firstElement(doc, "forms");
    if (!forms) {
        error = QStringLiteral("В языковом файле %1 нет элемента \"forms\"").arg(langFileName);
        return false;
    }
    const QByteArray formName = form->objectName().toUtf8();
    const pugi::xml_node formNode = forms.child(formName.constData());
    // A form that the file doesn't mention is no error. It keeps its texts, and the colour
    // callback isn't called for its components either.
    if (!formNode)
        return true;
    const pugi::xml_attribute caption = formNode.attribute("caption");
    if (!caption) {
        error = QStringLiteral("У формы \"%1\" в языковом файле нет \"caption\"").arg(form->objectName());
        return false;
    }
    form->setWindowTitle(brandLatin(utf8(caption.value())));

    // The search covers all nesting levels, while the file lists components directly under the
    // form's node. Two components with the same name therefore get the same texts.
    for (QObject* component : form->findChildren<QObject*>()) {
        const QString name = component->objectName();
        if (name.isEmpty())
            continue;
        // Called before the lookup, so named components without an entry in the file are included.
        if (options.matchColours)
            options.matchColours(component);
        const QByteArray key = name.toUtf8();
        const pugi::xml_node node = formNode.child(key.constData());
        if (!node)
            continue;
        // A failure stays with its component: setters that already ran keep their effect, the
        // callback gets the text, and the function still returns true with `error` empty.
        try {
            applyComponent(component, node, options);
        } catch (const std::exception& e) {
            if (options.showInfo)
                options.showInfo(QString::fromUtf8(e.what()) + QStringLiteral(" ON COMPONENT ") + name);
        }
    }
    return true;
}
