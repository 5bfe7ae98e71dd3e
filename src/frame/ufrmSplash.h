#pragma once
#include "os/AppVerInfo.h"

#include <QDialog>

class QLabel;
class QTimer;

// Splash window of start-up; also the about box (closes after 10 seconds or on a click).
class TfrmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *parent = nullptr);

    QLabel *lblDescricao = nullptr;
    QLabel *txtVersao = nullptr;
    QTimer *tmrClose = nullptr;
    os::TAppVerInfo AppVerInfo;

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

extern TfrmSplash *frmSplash;
