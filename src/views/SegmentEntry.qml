import QtQuick
import QtQuick.Layouts
import Tavro
import Tavro.Design

// One segment of the Record page's stream: a hairline above all but the first, the row
// (a click or Enter opens or closes its evidence; a right click, the menu key or Shift+F10
// offers to reclassify it) and, while open, its evidence.
FocusScope {
    id: root

    // {segment, position, endMs} from the page's list.
    required property var item
    required property int index
    property bool expanded: false
    // The model of the summary the segment belongs to.
    property string summaryModel

    signal toggled
    signal menuRequested(Item row)

    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column

        width: parent.width
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            visible: root.index > 0
            color: Theme.border
        }

        SegmentRow {
            id: row

            objectName: "segmentRow"
            Layout.fillWidth: true
            focus: true
            segment: root.item.segment
            Accessible.description: root.expanded ? "Evidence shown" : "Evidence hidden"
            onClicked: root.toggled()
            Keys.onReturnPressed: root.toggled()
            Keys.onEnterPressed: root.toggled()
            Keys.onMenuPressed: root.menuRequested(row)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                    root.menuRequested(row);
                    event.accepted = true;
                }
            }

            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: root.menuRequested(row)
            }
        }

        Loader {
            objectName: "evidence"
            Layout.fillWidth: true
            Layout.leftMargin: 78
            Layout.bottomMargin: 12
            active: root.expanded
            visible: active

            // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
            // qmllint disable unqualified
            sourceComponent: SegmentEvidenceView {
                segment: root.item.segment
                endMs: root.item.endMs
                model: root.summaryModel
            }
            // qmllint enable unqualified
        }
    }
}
