// Finding items of a view by objectName, for the view tests.
.pragma library

// The first item named `name` in the tree under `item` (depth first), or null.
function find(item, name) {
    if (!item)
        return null;
    if (item.objectName === name)
        return item;
    const children = item.children || [];
    for (let i = 0; i < children.length; ++i) {
        const found = find(children[i], name);
        if (found)
            return found;
    }
    return null;
}

// Every item named `name` under `item`, in tree order.
function findAll(item, name) {
    let found = [];
    if (!item)
        return found;
    if (item.objectName === name)
        found.push(item);
    const children = item.children || [];
    for (let i = 0; i < children.length; ++i)
        found = found.concat(findAll(children[i], name));
    return found;
}

// Whether the item and every parent up to `root` are visible.
function shown(item, root) {
    for (let i = item; i && i !== root; i = i.parent) {
        if (!i.visible)
            return false;
    }
    return !!item;
}

// The delegates of a list view with the given objectName, in the order shown (top first).
function rows(list, name) {
    list.forceLayout();
    return findAll(list.contentItem, name).filter(r => shown(r, list)).sort((a, b) => a.mapToItem(list, 0, 0).y - b.mapToItem(list, 0, 0).y);
}
