#pragma once
// A small window with an animation and one line of text, shown while a long
// step runs. The window exists only between Show and Hide; while it is shown
// the owner window is disabled, and Hide (or destroying the component)
// always enables it again.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QPushButton;

namespace rendo::controls {

class AviAnimation;

class TxAnimeProgressDialog : public QObject {
    Q_OBJECT
public:
    enum class LabelPosition { xlpRight, xlpBottom };
    // Runs inside the shown window; the window closes when it returns. An
    // exception it throws is raised again by Show.
    using ShowHandler = std::function<void(TxAnimeProgressDialog& dialog)>;

    explicit TxAnimeProgressDialog(QObject* parent = nullptr);
    ~TxAnimeProgressDialog() override;

    // The window while shown, else null.
    QWidget* Handle() const;
    QWidget* ParentHandle() const { return parentHandle_; }
    void SetParentHandle(QWidget* window) { parentHandle_ = window; }

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QString InfoLabel() const { return infoLabel_; }
    // Repaints at once while shown.
    void SetInfoLabel(const QString& text);
    LabelPosition GetLabelPosition() const { return labelPosition_; }
    void SetLabelPosition(LabelPosition position) { labelPosition_ = position; }
    QString AviFile() const { return aviFile_; }
    void SetAviFile(const QString& file) { aviFile_ = file; }
    bool AnimeActive() const { return animeActive_; }
    // Stops or starts the animation when one is shown.
    void SetAnimeActive(bool on);
    bool CancelBtnShow() const { return cancelBtnShow_; }
    void SetCancelBtnShow(bool on) { cancelBtnShow_ = on; }
    void SetOnShow(ShowHandler handler) { onShow_ = std::move(handler); }

    // Shows the window over `owner` (its window becomes the owner window).
    // With an OnShow handler the window is modal and Show returns after the
    // handler.
    void Show(QWidget* owner = nullptr);
    void Hide();

    bool Shown() const { return static_cast<bool>(window_); }
    // Whether the cancel button was pressed since Show.
    bool Cancelled() const { return cancelled_; }
    // The animation of the shown window (null while hidden).
    AviAnimation* Animation() const { return animation_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    // "progress.avi" of the program in `programFolder`: beside it, else in its
    // installation's data folder.
    static QString AviFileFor(const std::filesystem::path& programFolder);
    // The same for the running program.
    static QString DefaultAviFile();

signals:
    void CancelClicked();
    // After the window was closed.
    void OnClose();

private:
    void BuildWindow(QWidget* owner);

    QPointer<QWidget> parentHandle_;
    QString caption_;
    QString infoLabel_;
    LabelPosition labelPosition_ = LabelPosition::xlpRight;
    QString aviFile_;
    bool animeActive_ = true;
    bool cancelBtnShow_ = true;
    ShowHandler onShow_;

    std::unique_ptr<QDialog> window_;
    QLabel* label_ = nullptr;
    AviAnimation* animation_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPointer<QWidget> disabledOwner_;
    bool cancelled_ = false;
    bool inModal_ = false;
};

} // namespace rendo::controls
