#include "controls/TxAnimeProgressDialog.h"

#include "controls/AviAnimation.h"
#include "platform/Folders.h"
#include "platform/InstallLayout.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace rendo::controls {

namespace {

// The window's measures were laid out for a font 12 pixels high.
constexpr double kDesignFontPixels = 12.0;

double scaleFor(const QFont& font)
{
    return std::clamp(QFontInfo(font).pixelSize() / kDesignFontPixels, 0.75, 3.0);
}

} // namespace

TxAnimeProgressDialog::TxAnimeProgressDialog(QObject* parent) : QObject(parent) {}

TxAnimeProgressDialog::~TxAnimeProgressDialog()
{
    inModal_ = false;
    Hide();
}

QWidget* TxAnimeProgressDialog::Handle() const
{
    return window_.get();
}

void TxAnimeProgressDialog::SetCaption(const QString& caption)
{
    caption_ = caption;
    if (window_)
        window_->setWindowTitle(caption);
}

void TxAnimeProgressDialog::SetInfoLabel(const QString& text)
{
    infoLabel_ = text;
    if (label_) {
        label_->setText(text);
        label_->repaint();
    }
}

void TxAnimeProgressDialog::SetAnimeActive(bool on)
{
    animeActive_ = on;
    if (animation_ && animation_->FrameCount() > 0)
        animation_->SetActive(on);
}

QString TxAnimeProgressDialog::AviFileFor(const std::filesystem::path& programFolder)
{
    return QString::fromStdString(
        platform::InstallLayout::ForProgramFolder(programFolder).DataFile("progress.avi").string());
}

QString TxAnimeProgressDialog::DefaultAviFile()
{
    return AviFileFor(platform::programFolder());
}

void TxAnimeProgressDialog::BuildWindow(QWidget* owner)
{
    window_ = std::make_unique<QDialog>(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QDialog* w = window_.get();
    w->setWindowTitle(caption_);
    const QFont font = owner ? owner->font() : QApplication::font();
    w->setFont(font);
    const double k = scaleFor(font);
    auto s = [k](int v) { return static_cast<int>(v * k + 0.5); };
    const int clientHeight = s(100);
    w->setFixedSize(s(380), clientHeight);

    const int lineHeight = QFontMetrics(font).height();
    int animationTop = s(16);
    QPoint labelPos = labelPosition_ == LabelPosition::xlpBottom ? QPoint(s(20), s(52)) : QPoint(s(60), s(24));
    if (!cancelBtnShow_) {
        animationTop = clientHeight / 2 - s(20);
        labelPos.setY(clientHeight / 2 - s(8));
    }

    animation_ = new AviAnimation(w);
    animation_->setGeometry(s(20), animationTop, s(32), s(32));
    // A missing or unreadable file simply shows no animation.
    if (aviFile_.isEmpty() || !QFileInfo::exists(aviFile_) || !animation_->Open(aviFile_))
        animation_->hide();

    label_ = new QLabel(infoLabel_, w);
    label_->setTextFormat(Qt::PlainText);
    label_->setGeometry(labelPos.x(), labelPos.y(), s(300), lineHeight);

    cancelButton_ = new QPushButton(QStringLiteral("キャンセル"), w);
    cancelButton_->setGeometry(s(152), s(67), s(76), s(23));
    cancelButton_->setVisible(cancelBtnShow_);
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        cancelled_ = true;
        emit CancelClicked();
    });

    if (QWidget* ownerWindow = owner ? owner->window() : nullptr) {
        w->winId();
        if (ownerWindow->windowHandle())
            w->windowHandle()->setTransientParent(ownerWindow->windowHandle());
    }
    animation_->SetActive(animeActive_);
}

void TxAnimeProgressDialog::Show(QWidget* owner)
{
    if (window_)
        Hide();
    QWidget* ownerWindow = owner ? owner->window() : parentHandle_.data();
    parentHandle_ = ownerWindow;
    cancelled_ = false;
    BuildWindow(owner ? owner : ownerWindow);

    if (onShow_) {
        std::exception_ptr failure;
        QTimer::singleShot(0, window_.get(), [this, &failure] {
            try {
                onShow_(*this);
            } catch (...) {
                failure = std::current_exception();
            }
            if (window_)
                window_->done(QDialog::Accepted);
        });
        window_->setWindowModality(Qt::ApplicationModal);
        inModal_ = true;
        window_->exec();
        inModal_ = false;
        Hide();
        if (failure)
            std::rethrow_exception(failure);
        return;
    }

    if (ownerWindow) {
        const QRect area = ownerWindow->frameGeometry();
        window_->move(area.center() - window_->rect().center());
        if (ownerWindow->isEnabled()) {
            ownerWindow->setEnabled(false);
            disabledOwner_ = ownerWindow;
        }
        window_->setAttribute(Qt::WA_ShowWithoutActivating);
    } else {
        window_->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    window_->show();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void TxAnimeProgressDialog::Hide()
{
    // Inside the modal window the handler's return closes it.
    if (inModal_) {
        if (window_)
            window_->done(QDialog::Rejected);
        return;
    }
    if (disabledOwner_) {
        disabledOwner_->setEnabled(true);
        disabledOwner_ = nullptr;
    }
    if (!window_)
        return;
    label_ = nullptr;
    animation_ = nullptr;
    cancelButton_ = nullptr;
    window_.reset();
    emit OnClose();
}

} // namespace rendo::controls
