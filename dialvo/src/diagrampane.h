// The block diagram above the setting panes: the open device's inputs in a
// column on the left, the frame buffer in the middle, the outputs on the
// right, a converter box on every input and output connector, and the lines
// joining them. Built per device by InitUi, refreshed from the snapshot by
// UpdateStatus; a right click on a box offers its settings as pane messages.
#pragma once

#include <cstdint>
#include <vector>

#include <QList>
#include <QPen>
#include <QPixmap>
#include <QPolygon>
#include <QWidget>

#include "cpsupport.h"
#include "diagramitem.h"

class QLabel;
class VyxMenu;

// How a box is placed: by row; by row with an input moved 30 pixels right;
// centred vertically on the frame buffer.
enum DiagramItemDetail : int { kDetailByRow = 0, kDetailByRowShifted = 1, kDetailCentred = 2 };

// One box of a device's diagram, in creation order.
struct DiagramEntry {
    DiagramItemType type;
    DiagramItemDetail detail;
    int row;
    int index;
    const char* name;
};

// One drawn connector: a line or polyline and whether it takes the alert pen.
struct DiagramConnector {
    QPolygon points;
    bool alert;
};

// A menu entry's meaning as the messages it sends.
struct DiagramMessage {
    CpMessage message;
    uint64_t param;
    bool operator==(const DiagramMessage& o) const { return message == o.message && param == o.param; }
};

class DiagramPane : public QWidget, public CpSupport {
    Q_OBJECT
    Q_INTERFACES(CpSupport)
public:
    static constexpr int kTitleData = 9000;

    DiagramPane(QWidget* parent, DeviceState& state, ZKR4DeviceInfo& boardInfo, VirtualRegisterModel& model);
    ~DiagramPane() override;

    virtual void InitUi();
    virtual void ConnectUi();
    virtual void UpdateStatus(StatusUpdateType type);

    // The boxes after the frame buffer for a device.
    static std::vector<DiagramEntry> EntriesForDevice(ZKR4DeviceID id);
    static bool IsInputItemType(int type);

    void DisposeAllItems();
    DiagramItem* CreateDiagramItem(DiagramItemType type, DiagramItemDetail detail, int row, int index,
                                   const QString& name);
    void SetItemIcons(DiagramItem* item);
    QLabel* NewLabelAtIndex(DiagramItem* item, QWidget* parent, int index, Qt::Alignment alignment);
    void Update(const char* caller);

    // What the connectors are while the diagram is built; nothing otherwise.
    std::vector<DiagramConnector> Connectors() const;

    // Builds the context menu of an item as it would open now.
    void BuildContextMenu(DiagramItem* item, VyxMenu& menu);
    // The messages an entry of that menu sends.
    std::vector<DiagramMessage> MessagesForChoice(DiagramItem* item, int data) const;

    bool IsBuilt() const { return m_built; }
    void SetBuilt(bool built) { m_built = built; }
    // Off while the device cannot take a setting: no context menu opens.
    void SetMenusEnabled(bool enabled) { m_menusEnabled = enabled; }
    bool MenusEnabled() const { return m_menusEnabled; }

    const QList<DiagramItem*>& AllItems() const { return m_allItems; }
    DiagramItem* FrameBufferItem() const { return m_frameBuffer; }
    const QList<DiagramItem*>& SdiInputItems() const { return m_sdiInputs; }
    const QList<DiagramItem*>& SdiOutputItems() const { return m_sdiOutputs; }
    const QList<ConverterItem*>& InputConverters() const { return m_inputConverters; }
    const QList<ConverterItem*>& OutputConverters() const { return m_outputConverters; }
    DiagramItem* ReferenceItem() const { return m_reference; }
    DiagramItem* HdmiInputItem() const { return m_hdmiIn; }
    DiagramItem* HdmiOutputItem() const { return m_hdmiOut; }
    DiagramItem* AnalogInputItem() const { return m_analogIn; }
    DiagramItem* AnalogOutputItem() const { return m_analogOut; }
    ConverterItem* HdmiInputConverter() const { return m_hdmiInConverter; }
    ConverterItem* HdmiOutputConverter() const { return m_hdmiOutConverter; }
    ConverterItem* AnalogInputConverter() const { return m_analogInConverter; }
    ConverterItem* AnalogOutputConverter() const { return m_analogOutConverter; }
    const QPen& NormalPen() const { return m_normalPen; }
    const QPen& AlertPen() const { return m_alertPen; }

    // Converter rules of the status update.
    void SetConversionItem(bool active, ConverterItem* converter, ItemStateType state);
    void SetSdiMonConversionItem(bool active, ConverterItem* converter, ItemStateType state);
    void SetHdmiConversionItem(bool active, ConverterItem* converter, ItemStateType state);
    void SetAnalogConversionItem(bool active, ConverterItem* converter, ItemStateType state);
    static void SetQuadrantConversionText(QLabel* label, ConverterIconType type);
    static ConverterIconType GetQuadrantConversionType(ZKR4OutputVideoSelect select);

signals:
    void BroadcastMessage(CpMessage msg, unsigned long long param);

public slots:
    void ContextMenu(QContextMenuEvent* event, DiagramItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Shows the menu and returns the chosen entry (null when closed).
    virtual QAction* ExecMenu(VyxMenu& menu, const QPoint& globalPosition);

private:
    void ConnectItems(std::vector<DiagramConnector>& out, const DiagramItem* from, const DiagramItem* to,
                      bool useDestinationY, int state) const;
    void ConnectDualWireInItems(std::vector<DiagramConnector>& out, const DiagramItem* a, const DiagramItem* b,
                                const DiagramItem* fb, int stateA, int stateB, double u, double v) const;
    void ConnectDualWireOutItems(std::vector<DiagramConnector>& out, const DiagramItem* fb, const DiagramItem* a,
                                 const DiagramItem* b, int stateA, int stateB, double u, double v) const;
    ConverterItem* CreateConverter(DiagramItem* item, bool input);
    void Register(DiagramItem* item, ConverterItem* converter);
    void ConnectItem(DiagramItem* item);

    // Menus.
    void AddPrimaryMenuItem(ZKR4VideoFormat format, VyxMenu& menu) const;
    void AddSecondaryMenuItem(ZKR4VideoFormat format, VyxMenu& menu) const;
    void SecondaryContextMenu(VyxMenu& menu) const;
    void AddInputSelectMenu(VyxMenu& menu) const;
    void FormatContextMenu(VyxMenu& menu) const;
    void SdiInContextMenu(VyxMenu& menu) const;
    void AnalogInContextMenu(VyxMenu& menu) const;
    void ReferenceContextMenu(VyxMenu& menu) const;
    void SdiOutContextMenu(int index, VyxMenu& menu) const;
    void HdmiOutContextMenu(VyxMenu& menu) const;
    void AnalogOutContextMenu(VyxMenu& menu) const;
    void OutputSelectMenu(VyxMenu& menu, const char* title, const char* bareTitle, bool present, bool halfRate,
                          ZKR4OutputVideoSelect select) const;
    bool CanDoSecondary() const;

    // Status.
    void UpdateVancModeString(int label);
    void UpdateDSKModeString(int label);
    void UpdateTCBurnInModeString(int label);
    void UpdateTimelapseString(int label);
    void UpdateCustomLUTString(int label);
    void Update2KCropString(int label);
    void ShowConverter(ConverterItem* converter, ConverterIconType type, int side, const QString& caption);
    void ShowQuadrantConverter(ConverterItem* converter, ConverterIconType type);
    void HideConverter(ConverterItem* converter);

    QPixmap m_frameBufferPixmaps[7][2];
    QPixmap m_sdiPixmaps[4];
    QPixmap m_hdmiPixmaps[3];
    QPixmap m_analogPixmaps[3];
    QPixmap m_referencePixmaps[3];
    QPixmap m_converterPixmaps[3];
    QPen m_normalPen;
    QPen m_alertPen;
    QList<DiagramItem*> m_allItems;
    DiagramItem* m_frameBuffer = nullptr;
    QList<DiagramItem*> m_sdiInputs;
    QList<DiagramItem*> m_sdiOutputs;
    DiagramItem* m_reference = nullptr;
    DiagramItem* m_hdmiIn = nullptr;
    DiagramItem* m_hdmiOut = nullptr;
    DiagramItem* m_analogIn = nullptr;
    DiagramItem* m_analogOut = nullptr;
    QList<ConverterItem*> m_inputConverters;
    QList<ConverterItem*> m_outputConverters;
    ConverterItem* m_hdmiInConverter = nullptr;
    ConverterItem* m_hdmiOutConverter = nullptr;
    ConverterItem* m_analogInConverter = nullptr;
    ConverterItem* m_analogOutConverter = nullptr;
    bool m_menusEnabled = true;
    bool m_built = false;
};

// The item type of a diagram box that sent a click; false for any other sender.
bool DiagramItemTypeOf(const QObject* sender, int& type);
