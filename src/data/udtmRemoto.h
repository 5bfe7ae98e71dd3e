#pragma once
#include <QObject>

// Web client prepared for the suite's web endpoint. Nothing in this program sends a
// request through it yet; it is created first at start-up and lives for the whole run.
class TdtmRemoto : public QObject {
    Q_OBJECT
public:
    explicit TdtmRemoto(QObject *parent = nullptr);
};

extern TdtmRemoto *dtmRemoto;
