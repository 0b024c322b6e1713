#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMutex>
#include <QPushButton>

namespace ui {
namespace {

class QtMessageService final : public IMessageService
{
public:
    Answer showMessage(MessageKind kind, const QString& title, const QString& text, QWidget* parent) override
    {
        QMessageBox box(parent ? parent : QApplication::activeWindow());
        box.setWindowTitle(title);
        box.setText(text);
        switch (kind) {
        case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
        case MessageKind::Confirmation: box.setIcon(QMessageBox::Information); break;
        case MessageKind::SaveChanges: box.setIcon(QMessageBox::Question); break;
        }
        if (kind == MessageKind::SaveChanges) {
            QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
            QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
            QPushButton* back = box.addButton(QStringLiteral("Вернуться"), QMessageBox::RejectRole);
            box.setDefaultButton(save);
            box.setEscapeButton(back);
            box.exec();
            return box.clickedButton() == save ? Answer::Ok
                 : box.clickedButton() == discard ? Answer::Discard
                                                  : Answer::Cancel;
        }
        if (kind == MessageKind::Confirmation) {
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
        } else {
            box.setStandardButtons(QMessageBox::Ok);
        }
        return box.exec() == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
    }

    bool inputValue(const QString& title, const QString& prompt, QString& value, QWidget* parent) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    }

    QString chooseFile(const QString& title, const QString& folder, const QString& filter, bool save,
                       QWidget* parent) override
    {
        return save ? QFileDialog::getSaveFileName(parent, title, folder, filter)
                    : QFileDialog::getOpenFileName(parent, title, folder, filter);
    }

    QString chooseFolder(const QString& title, const QString& folder, QWidget* parent) override
    {
        return QFileDialog::getExistingDirectory(parent, title, folder);
    }
};

QMutex g_mutex;
IMessageServicePtr g_service;

} // namespace

IMessageServicePtr qtMessageService()
{
    return std::make_shared<QtMessageService>();
}

IMessageService& messages()
{
    QMutexLocker lock(&g_mutex);
    if (!g_service)
        g_service = qtMessageService();
    return *g_service;
}

void setMessageService(IMessageServicePtr service)
{
    QMutexLocker lock(&g_mutex);
    g_service = std::move(service);
}

} // namespace ui
