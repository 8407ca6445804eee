import QtQuick
import Tavro
import "Fixtures.js" as Fixtures

// The project form editing a project with hints.
ProjectForm {
    existing: Fixtures.billing
}
