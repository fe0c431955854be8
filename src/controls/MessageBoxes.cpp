#include "controls/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <iostream>
#include <utility>
#include <memory>

namespace rendo::controls {

namespace {

MessageInterceptor& interceptorSlot()
{
    static MessageInterceptor slot;
    return slot;
}

QMessageBox::Icon iconOf(DialogType type)
{
    switch (type) {
    case DialogType::Error:
        return QMessageBox::Critical;
    case DialogType::Warning:
        return QMessageBox::Warning;
    case DialogType::Information:
        return QMessageBox::Information;
    case DialogType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

constexpr const char* kResultProperty = "rendoMessageResult";

std::vector<MessageButton> shownButtons(MessageButtons buttons)
{
    std::vector<MessageButton> order;
    for (MessageButton b : buttons.InOrder())
        if (b != MessageButton::Help)
            order.push_back(b);
    if (order.empty())
        order.push_back(MessageButton::OK);
    return order;
}

MessageResult showDialog(DialogType type, const std::string& text, MessageButtons buttons, QWidget* parent)
{
    const std::vector<MessageButton> order = shownButtons(buttons);
    // Without a widget application there is nothing to show a window with.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::cerr << MessageBoxes::DisplayText(text).toStdString() << '\n';
        return MessageEscapeResult(order);
    }
    if (!parent)
        parent = QApplication::activeWindow();
    const std::unique_ptr<QMessageBox> box = MessageBoxes::MakeDialog(type, text, buttons, parent);
    box->exec();
    if (const QAbstractButton* clicked = box->clickedButton())
        return static_cast<MessageResult>(clicked->property(kResultProperty).toInt());
    return MessageEscapeResult(order);
}

} // namespace

MessageResult MessageBoxes::Show(DialogType type, const std::string& text, MessageButtons buttons, QWidget* parent)
{
    const MessageRequest request{type, Caption(type), text, buttons};
    return Route(request, [&] { return showDialog(type, text, buttons, parent); });
}

std::unique_ptr<QMessageBox> MessageBoxes::MakeDialog(DialogType type, const std::string& text,
                                                      MessageButtons buttons, QWidget* parent)
{
    const std::vector<MessageButton> order = shownButtons(buttons);
    auto box = std::make_unique<QMessageBox>(iconOf(type), QString::fromStdString(Caption(type)), DisplayText(text),
                                             QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    QPushButton* escape = nullptr;
    const MessageResult escapeAnswer = MessageEscapeResult(order);
    for (MessageButton b : order) {
        QPushButton* button = box->addButton(QString::fromStdString(MessageButtonCaption(b)), QMessageBox::ActionRole);
        button->setProperty(kResultProperty, static_cast<int>(MessageButtonResult(b)));
        if (MessageButtonResult(b) == escapeAnswer && !escape)
            escape = button;
        if (b == order.front())
            box->setDefaultButton(button);
    }
    if (escape)
        box->setEscapeButton(escape);
    return box;
}

MessageResult MessageBoxes::Route(const MessageRequest& request, const std::function<MessageResult()>& showDialog)
{
    // A copy: the interceptor may replace itself while it runs.
    const MessageInterceptor interceptor = interceptorSlot();
    if (interceptor)
        return interceptor(request);
    return showDialog();
}

void MessageBoxes::SetInterceptor(MessageInterceptor interceptor)
{
    interceptorSlot() = std::move(interceptor);
}

bool MessageBoxes::HasInterceptor()
{
    return static_cast<bool>(interceptorSlot());
}

std::string MessageBoxes::Caption(DialogType type)
{
    switch (type) {
    case DialogType::Error:
        return "エラー";
    case DialogType::Warning:
        return "警告";
    case DialogType::Information:
        return "情報";
    case DialogType::Confirmation:
        return "確認";
    }
    return "";
}

QString MessageBoxes::DisplayText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    return shown;
}

ScopedMessageInterceptor::ScopedMessageInterceptor(MessageInterceptor interceptor)
    : previous_(std::exchange(interceptorSlot(), std::move(interceptor)))
{
}

ScopedMessageInterceptor::~ScopedMessageInterceptor()
{
    interceptorSlot() = std::move(previous_);
}

} // namespace rendo::controls
