// painter's page: the Settings panel, every setting of the session with its
// current value (the list of painter-render --print-settings), each typed in
// and set by value, and the Surface only box, the setting surface-only.
// Loaded before painter.js, which makes the panel once the module runs.
'use strict';

// The panel in table, with the box, for module P. page gives what the page
// shares: ended(), opening() (a recipe replays), show_message(text), message_shown(), call_with_text,
// text_of and update_controls(). Returns the panel's controls.
function painter_settings(P, page, table, surfaceOnlyBox) {
  const surfaceOnlySetting = 'surface-only';
  const fields = [];          // the inputs, by setting index
  let surfaceOnlyIndex = -1;
  let refusal = null;         // the refusal the message line shows, if any

  function setting_value(index) {
    return P.UTF8ToString(P._web_setting_value(index));
  }

  // Sets setting index to the value text gives, unless it has it already.
  // A refusal goes to the message line and the field shows the value as it
  // was; a later success takes the refusal away.
  function apply_setting(index, text) {
    const field = fields[index];
    if (page.ended() || page.opening() || text === setting_value(index)) {
      field.value = setting_value(index);
      return;
    }
    const refused = page.text_of(page.call_with_text(text, pointer => P._web_set_setting(index, pointer), 0));
    if (refused !== null) {
      page.show_message(refused);
      refusal = refused;
    } else if (refusal !== null && page.message_shown() === refusal) {
      page.show_message('');
      refusal = null;
    }
    field.value = setting_value(index);
    page.update_controls();
  }

  // Enter applies the field; Esc puts its value back. Either leaves it.
  function on_setting_key(event, index) {
    const field = fields[index];
    if (event.key === 'Enter') {
      event.preventDefault();
      apply_setting(index, field.value.trim());
      field.blur();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      field.value = setting_value(index);
      field.blur();
    }
  }

  // One row a setting: its name and meaning, a field with its value.
  function build() {
    for (let i = 0; i < P._web_setting_count(); i++) {
      const name = P.UTF8ToString(P._web_setting_name(i));
      const row = table.insertRow();
      const head = document.createElement('th');
      const label = document.createElement('label');
      label.htmlFor = 'setting-' + name;
      label.textContent = name;
      const meaning = document.createElement('small');
      meaning.textContent = P.UTF8ToString(P._web_setting_meaning(i));
      head.append(label, meaning);
      row.appendChild(head);
      const field = document.createElement('input');
      field.type = 'text';
      field.id = 'setting-' + name;
      field.name = name;
      field.inputMode = 'decimal';
      field.spellcheck = false;
      field.autocomplete = 'off';
      field.title = P.UTF8ToString(P._web_setting_range(i));
      field.value = setting_value(i);
      field.addEventListener('keydown', event => on_setting_key(event, i));
      field.addEventListener('blur', () => apply_setting(i, field.value.trim()));
      row.insertCell().appendChild(field);
      fields.push(field);
      if (name === surfaceOnlySetting) {
        surfaceOnlyIndex = i;
      }
    }
    surfaceOnlyBox.addEventListener('change',
                                    () => apply_setting(surfaceOnlyIndex, surfaceOnlyBox.checked ? '1' : '0'));
  }

  // The fields show the session's values (a menu command changes them too),
  // all but the one being typed in; fixed disables them.
  function show(fixed) {
    for (let i = 0; i < fields.length; i++) {
      const field = fields[i];
      field.disabled = fixed;
      if (document.activeElement !== field) {
        const value = setting_value(i);
        if (field.value !== value) {
          field.value = value;
        }
      }
    }
    surfaceOnlyBox.disabled = fixed;
    surfaceOnlyBox.checked = setting_value(surfaceOnlyIndex) === '1';
  }

  return {build: build, show: show};
}
