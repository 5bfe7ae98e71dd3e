#pragma once
#include "data/DataModule.h"

// The inventory data module: the datasets over the inventory tables that the whole program
// edits and reads, their record rules, the prices and the balances.
class TdtmDarvo : public data::DataModule {
    Q_OBJECT
public:
    explicit TdtmDarvo(QObject *parent = nullptr);
    ~TdtmDarvo() override;

    // ================================================================ registers, products,
    // movement documents (udtmDarvo.cpp)
    // -- begin registers



    // -- end registers



    // ================================================================ commercial documents
    // and the suite's tables (udtmDarvoComercial.cpp)
    // -- begin commercial



    // -- end commercial



    // ================================================================ prices (udtmDarvoPrecos.cpp)
    // -- begin prices



    // -- end prices

private:
    void declareRegisters();   // udtmDarvo.cpp
    void declareCommercial();  // udtmDarvoComercial.cpp
};

extern TdtmDarvo *dtmDarvo;
