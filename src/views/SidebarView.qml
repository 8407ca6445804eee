import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tavro
import Tavro.Design

// The pages in four sections; choosing a row (click, or arrow keys while the list has
// focus) reports its route.
Rectangle {
    id: root

    property string route: "record"

    signal chosen(string route)

    color: Theme.surface

    function step(by) {
        const i = Routes.indexOf(root.route);
        const next = i < 0 ? 0 : Math.max(0, Math.min(Routes.all.length - 1, i + by));
        root.chosen(Routes.all[next].route);
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ListView {
            id: list

            objectName: "sidebarList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            topMargin: 12
            bottomMargin: 12
            clip: true
            focus: true
            activeFocusOnTab: true
            boundsBehavior: Flickable.StopAtBounds
            currentIndex: Routes.indexOf(root.route)
            keyNavigationEnabled: false
            Keys.onUpPressed: root.step(-1)
            Keys.onDownPressed: root.step(1)
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Home || event.key === Qt.Key_End) {
                    root.chosen(Routes.all[event.key === Qt.Key_Home ? 0 : Routes.all.length - 1].route);
                    event.accepted = true;
                }
            }

            model: ListModel {
                id: rows
            }

            Component.onCompleted: {
                for (const r of Routes.all)
                    rows.append(r);
            }

            section.property: "section"
            // Components below reach this file's ids, which qmllint of Qt 6.4 cannot follow.
            // qmllint disable unqualified
            section.delegate: Item {
                required property string section

                width: ListView.view.width
                height: label.implicitHeight + (section === Routes.sections[0] ? 6 : 22)

                SidebarSectionLabel {
                    id: label

                    x: 20
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    title: parent.section
                }
            }

            delegate: ItemDelegate {
                id: row

                required property string route
                required property string title
                required property string symbol
                required property int index

                readonly property bool selected: ListView.isCurrentItem

                objectName: "route_" + route
                width: ListView.view.width
                height: 30
                leftInset: 8
                rightInset: 8
                leftPadding: 20
                rightPadding: 16
                focusPolicy: Qt.NoFocus
                text: title
                Accessible.onPressAction: clicked()
                Accessible.role: Accessible.PageTab
                Accessible.name: title
                Accessible.selected: selected
                onClicked: {
                    list.forceActiveFocus();
                    root.chosen(route);
                }

                contentItem: RowLayout {
                    spacing: 8

                    Icon {
                        name: row.symbol
                        size: 16
                        // On the highlight the accent reads at 1.4:1 in the dark appearance.
                        color: row.selected ? Theme.text : Theme.textSubtle
                    }

                    Text {
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font: Theme.font(13, row.selected ? Font.DemiBold : Font.Normal)
                        color: Theme.text
                    }
                }

                background: Rectangle {
                    radius: 6
                    color: row.selected ? Theme.surfaceHi : row.hovered ? Theme.surface2 : "transparent"
                    border.width: row.selected && list.activeFocus ? 2 : 0
                    border.color: Theme.borderStrong
                }
            }
            // qmllint enable unqualified
        }

        PlanFooter {
            Layout.fillWidth: true
            plan: "Private by default"
            note: "Screens stay on this computer; only window titles and redacted text are sent."
        }
    }
}
